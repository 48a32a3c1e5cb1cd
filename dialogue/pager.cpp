// Long output through the user's pager.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
static const char defaultpager[] = "more";
#else
#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>  // environ
static const char defaultpager[] = "less";
#endif

#include "console.h"
#include "consolerules.h"
#include "pager.h"

// Whether the default pager's program can be found: a name in one of the folders of
// $PATH. (On Windows the command interpreter finds it.) A pager the user named is left
// to the command interpreter, which says itself when it cannot run it.
static int findable(const char *name)
{
#ifdef _WIN32
    (void)name;
    return 1;
#else
    const char *path = getenv("PATH");
    if (path == nullptr)
        path = "/usr/bin:/bin";
    while (*path != 0) {
        size_t dir = strcspn(path, ":");
        char full[512];
        snprintf(full, sizeof full, "%.*s/%s", static_cast<int>(dir), dir == 0 ? "." : path, name);
        if (access(full, X_OK) == 0)
            return 1;
        path += dir + (path[dir] == ':');
    }
    return 0;
#endif
}

#ifdef _WIN32
// A running pager: the pipe to its standard input.
struct pagerprocess {
    FILE *pipe;
};

// Start the command through the command interpreter (cmd /c), as _popen does; 0 when
// it cannot be started.
static int startpager(const char *command, pagerprocess *p)
{
    p->pipe = _popen(command, "w");
    return p->pipe != nullptr;
}

// The pager's descriptor for its standard input.
static int pagerinput(const pagerprocess *p) { return _fileno(p->pipe); }

// Close the pipe and wait for the pager to end; its exit status.
static int endpager(pagerprocess *p) { return _pclose(p->pipe); }

// Whether the command interpreter could not start the pager.
static int pagernotstarted(int status) { return interpreternotstarted(status, 1); }
#else
// A running pager: its process, and the pipe to its standard input.
struct pagerprocess {
    pid_t pid;
    int input;
};

// Start the command as `sh -c` runs it, with a pipe to its standard input; 0 when it
// cannot be started. The pager gets the signal actions the program was started with:
// SIGINT and SIGQUIT, which the program ignores while the pager runs, act on it as
// they did on the program (Ctrl-C is the pager's to handle).
static int startpager(const char *command, pagerprocess *p, const sigset_t *defaults)
{
    int ends[2];
    if (pipe(ends) != 0)
        return 0;
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&files, ends[0], 0);
    posix_spawn_file_actions_addclose(&files, ends[0]);
    posix_spawn_file_actions_addclose(&files, ends[1]);
    posix_spawnattr_setsigdefault(&attributes, defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char shell[] = "sh", option[] = "-c";
    char *argv[] = {shell, option, const_cast<char *>(command), nullptr};
    int failed = posix_spawn(&p->pid, "/bin/sh", &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    if (failed != 0) {
        close(ends[1]);
        return 0;
    }
    p->input = ends[1];
    return 1;
}

// The pager's descriptor for its standard input.
static int pagerinput(const pagerprocess *p) { return p->input; }

// Close the pipe and wait for the pager to end; its wait status. (Where SIGCHLD is
// ignored, the system takes the status away: the pager ran, and 0 stands for it.)
static int endpager(pagerprocess *p)
{
    close(p->input);
    int status;
    while (waitpid(p->pid, &status, 0) < 0)
        if (errno != EINTR)
            return 0;
    return status;
}

// Whether the shell could not start the pager.
static int pagernotstarted(int status)
{
    return status == -1 || (WIFEXITED(status) && interpreternotstarted(WEXITSTATUS(status), 0));
}
#endif

// Run print into one pager; 0 when it could not be started (what print wrote then went
// nowhere).
static int throughpager(const char *command, void (*print)(void *context), void *context)
{
    fflush(stdout);
    pagerprocess pager;
#ifdef _WIN32
    if (!startpager(command, &pager))
        return 0;
    // Ctrl-C and Ctrl-Break in the console reach every program attached to it: while the
    // pager runs, the program ignores them (the runtime's handler of this process only;
    // the pager started with its own) and waits for it.
    void (*previousint)(int) = signal(SIGINT, SIG_IGN);
    void (*previousbreak)(int) = signal(SIGBREAK, SIG_IGN);
#else
    // While the pager runs, Ctrl-C and Ctrl-\ are the pager's: the program ignores them
    // and waits for it, as git and man do, so that it never leaves a pager running
    // behind it on the terminal. A signal the program was started with ignored stays
    // ignored in the pager too.
    struct sigaction ignore = {}, previousint, previousquit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &previousint);
    sigaction(SIGQUIT, &ignore, &previousquit);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (previousint.sa_handler != SIG_IGN)
        sigaddset(&defaults, SIGINT);
    if (previousquit.sa_handler != SIG_IGN)
        sigaddset(&defaults, SIGQUIT);
    if (!startpager(command, &pager, &defaults)) {
        sigaction(SIGINT, &previousint, nullptr);
        sigaction(SIGQUIT, &previousquit, nullptr);
        return 0;
    }
#endif
    int saved = dup(1);
    if (saved >= 0 && dup2(pagerinput(&pager), 1) >= 0) {
#ifdef SIGPIPE
        // A pager left before the end closes the pipe: the rest is not written, that is all.
        void (*pipehandler)(int) = signal(SIGPIPE, SIG_IGN);
#endif
        print(context);
        fflush(stdout);
        dup2(saved, 1);
#ifdef SIGPIPE
        signal(SIGPIPE, pipehandler);
#endif
    }
    if (saved >= 0)
        close(saved);
    int status = endpager(&pager);
#ifdef _WIN32
    signal(SIGINT, previousint);
    signal(SIGBREAK, previousbreak);
#else
    sigaction(SIGINT, &previousint, nullptr);
    sigaction(SIGQUIT, &previousquit, nullptr);
#endif
    clearerr(stdout);
    return saved >= 0 && !pagernotstarted(status);
}

// Whether standard output is a terminal, where the pager shows the text: on Windows the
// console (NUL is a character device too, but no console).
static int outputterminal()
{
#ifdef _WIN32
    return outputisconsole();
#else
    return isatty(STDOUT_FILENO);
#endif
}

void paged(void (*print)(void *context), void *context)
{
    fflush(stdout);
    if (outputterminal()) {
        const char *user = getenv("PAGER");
        if (user != nullptr && user[0] != 0) {
            if (throughpager(user, print, context))
                return;
        } else if (findable(defaultpager) && throughpager(defaultpager, print, context)) {
            return;
        }
    }
    print(context);
}
