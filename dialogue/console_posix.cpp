// The console on a POSIX terminal: ECMA-48 sequences to clear the screen, and one
// key read from the controlling terminal in non-canonical mode without echo.
#include <errno.h>
#include <signal.h>
#include <stdio.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "console.h"
#include "consolerules.h"

int outputisconsole()
{
    static int answer = -1;  // asked once
    if (answer < 0)
        answer = isatty(STDOUT_FILENO);
    return answer;
}

int inputisconsole(FILE *in) { return isatty(fileno(in)); }

void clearscreen()
{
    // Cursor home, erase the display, erase the saved lines.
    if (seesdialogue(outputisconsole()))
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

// Whether the process is in the foreground of the terminal fd: only then are its modes
// ours to set. (From the background, setting them would stop the process with SIGTTOU.)
static int inforeground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// A signal that ends the process: put the terminal back, if it is ours, then end as the
// signal does. A job in the background leaves the terminal as it is.
static void endhandler(int sig)
{
    if (inforeground(waitfd))
        tcsetattr(waitfd, TCSANOW, &waitsaved);
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as the handler returns
}

static struct sigaction stopaction;

// A stop (SIGTSTP): give the terminal its modes back while stopped. When continued,
// SIGCONT takes the one-key mode up again.
static void stophandler(int sig)
{
    if (inforeground(waitfd))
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
    if (inforeground(waitfd))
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
    // After a stop the wait goes on where it was: the key's read and the setting of the
    // modes start again.
    cont.sa_handler = conthandler;
    cont.sa_mask = h->all;
    cont.sa_flags = SA_RESTART;
    // SIGCONT, which continues the stopped process whatever its mask, takes the one-key
    // mode up again once the stop handler is back in place.
    stopaction = {};
    stopaction.sa_handler = stophandler;
    stopaction.sa_mask = h->all;
    stopaction.sa_flags = SA_RESTART;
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

// Milliseconds since `start`.
static long since(const struct timespec *start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1000 + (now.tv_nsec - start->tv_nsec) / 1000000;
}

// Take one key from the terminal in one-key mode and whatever arrives with it: the
// several bytes of an arrow, F1 or a letter in UTF-8, the rest of a paste, until the
// input has been quiet for a moment (waitmore).
static void takekey(int fd)
{
    unsigned char bytes[256];
    if (read(fd, bytes, sizeof bytes) <= 0)
        return;
    struct timespec key;
    clock_gettime(CLOCK_MONOTONIC, &key);
    for (int more; (more = waitmore(since(&key))) > 0;) {
        struct pollfd input = {fd, POLLIN, 0};
        if (poll(&input, 1, more) <= 0 || read(fd, bytes, sizeof bytes) <= 0)
            return;
    }
}

// Read one key from the terminal fd without echo, and put the terminal's modes back,
// also when a signal ends the process meanwhile. Not inlined: its frame (the saved
// signal actions, 10 KiB) is touched only by a run that waits.
__attribute__((noinline)) static void readkey(int fd)
{
    // A job in the background needs the terminal for the key: tcdrain stops it
    // (SIGTTOU, "Stopped (tty output)") until it is brought to the foreground, with
    // nothing changed yet and every signal acting as usual. A job that cannot have the
    // terminal (SIGTTOU ignored, an orphaned job) does not wait.
    if (!inforeground(fd) && (tcdrain(fd) != 0 || !inforeground(fd)))
        return;
    // The modes the terminal has now, in the foreground, are the ones to put back.
    struct termios saved;
    if (tcgetattr(fd, &saved) != 0)
        return;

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
    sigprocmask(SIG_SETMASK, &old, nullptr);

    // TCSAFLUSH discards what was typed ahead, so only a key pressed now ends the wait.
    // (Put into the background meanwhile, the process stops here as above, and a signal
    // that ends it leaves the terminal as it is.)
    if (tcsetattr(fd, TCSAFLUSH, &waitraw) == 0)
        takekey(fd);

    // Whatever came after the key is discarded with the modes put back.
    sigprocmask(SIG_BLOCK, &h.all, nullptr);
    if (inforeground(fd))
        tcsetattr(fd, TCSAFLUSH, &saved);
    waitfd = -1;
    removehandlers(&h);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void discardpaste(FILE *in)
{
    const int fd = fileno(in);
    if (!isatty(fd))
        return;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    char bytes[256];
    for (int more; (more = waitmore(since(&start))) > 0;) {
        struct pollfd input = {fd, POLLIN, 0};
        if (poll(&input, 1, more) <= 0 || read(fd, bytes, sizeof bytes) <= 0)
            break;
    }
    if (inforeground(fd))
        tcflush(fd, TCIFLUSH);  // a last line not ended yet
}

void waitforkey()
{
    int seen = outputisconsole();
    // The key is read from the controlling terminal, whatever standard input is.
    int fd = seesdialogue(seen) ? open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    waitstep steps[2];
    int n = waitsteps(seen, fd >= 0, steps);
    for (int i = 0; i < n; i++) {
        if (steps[i] == waitflush)
            fflush(stdout);
        else
            readkey(fd);
    }
    if (fd >= 0)
        close(fd);
}

// What catchinterrupt holds while Ctrl-C is caught: the flag, the former action and
// signal mask, and the terminal waited on.
static volatile sig_atomic_t *interruptflag = nullptr;
static struct sigaction interruptformer;
static sigset_t interruptmask;
static int interruptfd = -1;

// SIGINT caught: the flag set; the wait it ends returns.
static void interrupthandler(int /*sig*/)
{
    if (interruptflag != nullptr)
        *interruptflag = 1;
}

void catchinterrupt(int on, FILE *in, volatile sig_atomic_t *flag)
{
    sigset_t intset;
    sigemptyset(&intset);
    sigaddset(&intset, SIGINT);
    if (on) {
        interruptflag = flag;
        interruptfd = isatty(fileno(in)) ? fileno(in) : -1;
        if (interruptfd >= 0)
            setvbuf(in, nullptr, _IONBF, 0);  // every read waits in waitinput first
        struct sigaction action = {};
        action.sa_handler = interrupthandler;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &interruptformer);
        sigprocmask(SIG_BLOCK, &intset, &interruptmask);
    } else {
        sigprocmask(SIG_SETMASK, &interruptmask, nullptr);
        sigaction(SIGINT, &interruptformer, nullptr);
        interruptflag = nullptr;
        interruptfd = -1;
    }
}

int waitinput(FILE *in)
{
    if (interruptflag == nullptr || interruptfd < 0 || fileno(in) != interruptfd)
        return 1;
    // Ctrl-C comes through only while pselect waits: one held back meanwhile ends the
    // wait at once.
    sigset_t open = interruptmask;
    sigdelset(&open, SIGINT);
    for (;;) {
        if (*interruptflag)
            return 0;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(interruptfd, &readable);
        int n = pselect(interruptfd + 1, &readable, nullptr, nullptr, nullptr, &open);
        if (n > 0)
            return 1;
        if (n < 0 && errno != EINTR)
            return 1;  // the read that follows meets the error
    }
}
