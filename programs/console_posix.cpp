// The console on a POSIX terminal: ECMA-48 sequences to clear the screen, and one
// key read from the controlling terminal in non-canonical mode without echo.
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "console.h"

void clearscreen()
{
    // Cursor home, erase the display, erase the saved lines.
    if (isatty(STDOUT_FILENO))
        std::fputs("\033[H\033[2J\033[3J", stdout);
}

// The terminal's settings while the wait has changed them, for the signal handler.
static int waitfd = -1;
static struct termios waitsaved;

// Put the terminal back before a signal ends the process during the wait.
static void restoreandraise(int sig)
{
    if (waitfd >= 0)
        tcsetattr(waitfd, TCSANOW, &waitsaved);
    signal(sig, SIG_DFL);
    raise(sig);
}

static const int endsignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
static const int nendsignals = sizeof endsignals / sizeof endsignals[0];

void waitforkey()
{
    std::fflush(stdout);
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;  // no controlling terminal: nobody to wait for
    struct termios saved;
    if (tcgetattr(fd, &saved) != 0) {
        close(fd);
        return;
    }

    // Install the handlers with the signals blocked, so none arrives half-way.
    sigset_t block, old;
    sigemptyset(&block);
    for (int i = 0; i < nendsignals; i++)
        sigaddset(&block, endsignals[i]);
    sigprocmask(SIG_BLOCK, &block, &old);
    struct sigaction action = {}, previous[nendsignals];
    action.sa_handler = restoreandraise;
    action.sa_mask = block;
    waitsaved = saved;
    waitfd = fd;
    for (int i = 0; i < nendsignals; i++) {
        sigaction(endsignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN)
            sigaction(endsignals[i], &action, nullptr);
    }

    // One byte at a time, no echo; Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-V are keys like any other.
    struct termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~(IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSAFLUSH discards what was typed ahead, so only a key pressed now ends the wait.
    int changed = tcsetattr(fd, TCSAFLUSH, &raw) == 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);

    if (changed) {
        unsigned char key;
        while (read(fd, &key, 1) < 0 && errno == EINTR) {}
    }

    sigprocmask(SIG_BLOCK, &block, nullptr);
    tcsetattr(fd, TCSANOW, &saved);
    waitfd = -1;
    for (int i = 0; i < nendsignals; i++)
        sigaction(endsignals[i], &previous[i], nullptr);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    close(fd);
}
