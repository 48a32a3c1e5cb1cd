// The console on a POSIX terminal: ECMA-48 sequences to clear the screen, and one
// key read from the controlling terminal in non-canonical mode without echo.
#include <errno.h>
#include <signal.h>
#include <stdio.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "console.h"

// Whether standard output is a terminal, where a person sees the dialogue; asked once.
static int onterminal()
{
    static int answer = -1;
    if (answer < 0)
        answer = isatty(STDOUT_FILENO);
    return answer;
}

void clearscreen()
{
    // Cursor home, erase the display, erase the saved lines.
    if (onterminal())
        fputs("\033[H\033[2J\033[3J", stdout);
}

// The terminal during the wait, its modes before the wait and in it, for the handlers.
static int waitfd = -1;
static struct termios waitsaved, waitraw;

// Signals that end a process unless caught: the terminal is put back first. (SIGKILL
// cannot be caught; the real-time signals are added at run time.)
static const int endsignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,  SIGUSR1,   SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS, SIGPROF, SIGVTALRM,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Whether the process is in the terminal's foreground: only then are its modes ours to set.
static int inforeground() { return tcgetpgrp(waitfd) == getpgrp(); }

// A signal that ends the process: put the terminal back, then end as the signal does.
static void endhandler(int sig)
{
    tcsetattr(waitfd, TCSANOW, &waitsaved);
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as the handler returns
}

static struct sigaction stopaction;

// A stop (SIGTSTP): give the terminal its modes back while stopped. When continued,
// SIGCONT takes the one-key mode up again.
static void stophandler(int sig)
{
    if (inforeground())
        tcsetattr(waitfd, TCSANOW, &waitsaved);
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);  // stops here until continued
    // cppcheck-suppress unreachableCode ; raise() returns once the process is continued
    sigaction(sig, &stopaction, nullptr);
}

// Continued (after SIGTSTP, SIGSTOP or a stop for reading in the background): one-key
// mode again, once the process is back in the foreground; what was typed meanwhile
// does not count.
static void conthandler(int /*sig*/)
{
    if (inforeground())
        tcsetattr(waitfd, TCSAFLUSH, &waitraw);
}

// The handlers of the wait, and what they replace.
struct waithandlers {
    sigset_t all;
    struct sigaction previous[NSIG];
    int installed[NSIG];
};

// Handle sig with `action` during the wait, keeping what it replaces; a signal the
// caller ignores stays ignored.
static void addsignal(waithandlers *h, int sig, const struct sigaction *action)
{
    h->installed[sig] = sigaction(sig, nullptr, &h->previous[sig]) == 0 &&
                        h->previous[sig].sa_handler != SIG_IGN &&
                        sigaction(sig, action, nullptr) == 0;
}

// The signals the wait handles.
static void waitsignals(sigset_t *all)
{
    sigemptyset(all);
    for (int sig : endsignals)
        sigaddset(all, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        sigaddset(all, sig);
    sigaddset(all, SIGTSTP);
    sigaddset(all, SIGCONT);
}

static void installhandlers(waithandlers *h)
{
    struct sigaction end = {}, cont = {};
    end.sa_handler = endhandler;
    end.sa_mask = h->all;
    cont.sa_handler = conthandler;
    cont.sa_mask = h->all;
    // The stop handler lets SIGCONT in while it is stopped.
    stopaction = {};
    stopaction.sa_handler = stophandler;
    stopaction.sa_mask = h->all;
    sigdelset(&stopaction.sa_mask, SIGCONT);
    for (int sig : endsignals)
        addsignal(h, sig, &end);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        addsignal(h, sig, &end);
    addsignal(h, SIGCONT, &cont);
    addsignal(h, SIGTSTP, &stopaction);
}

static void removehandlers(const waithandlers *h)
{
    for (int sig = 1; sig < NSIG; sig++)
        if (sigismember(&h->all, sig) == 1 && h->installed[sig])
            sigaction(sig, &h->previous[sig], nullptr);
}

void waitforkey()
{
    fflush(stdout);
    // Only a person who sees the dialogue on a terminal is asked for a key.
    if (!onterminal())
        return;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;  // no controlling terminal: nobody to wait for
    struct termios saved;
    if (tcgetattr(fd, &saved) != 0) {
        close(fd);
        return;
    }

    // One byte at a time, no echo; Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-V are keys like any other.
    waitsaved = saved;
    waitraw = saved;
    waitraw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    waitraw.c_iflag &= ~(IXON);
    waitraw.c_cc[VMIN] = 1;
    waitraw.c_cc[VTIME] = 0;
    waitfd = fd;

    // Install the handlers with their signals blocked, so none arrives half-way.
    waithandlers h;  // on the stack: only a run that waits touches its memory
    sigset_t old;
    waitsignals(&h.all);
    sigprocmask(SIG_BLOCK, &h.all, &old);
    installhandlers(&h);
    // TCSAFLUSH discards what was typed ahead, so only a key pressed now ends the wait.
    int changed = tcsetattr(fd, TCSAFLUSH, &waitraw) == 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);

    if (changed) {
        // A key may send several bytes (an arrow, F1, a letter in UTF-8): they come in
        // one piece, and whatever is left is discarded with the modes put back.
        unsigned char key[64];
        while (read(fd, key, sizeof key) < 0 && errno == EINTR) {}
    }

    sigprocmask(SIG_BLOCK, &h.all, nullptr);
    tcsetattr(fd, TCSAFLUSH, &saved);
    waitfd = -1;
    removehandlers(&h);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    close(fd);
}
