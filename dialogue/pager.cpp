// Long output through the user's pager.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#define dup _dup
#define dup2 _dup2
#define popen _popen
#define pclose _pclose
#define close _close
static const char defaultpager[] = "more";
#else
#include <sys/wait.h>
#include <unistd.h>
static const char defaultpager[] = "less";
#endif

#include "pager.h"

// Whether the command's program can be found: a path that can be run, or a name in one
// of the folders of $PATH. On Windows the command interpreter finds it.
static int findable(const char *command)
{
#ifdef _WIN32
    (void)command;
    return 1;
#else
    char name[256];
    size_t start = strspn(command, " \t"), length = strcspn(command + start, " \t");
    if (length == 0 || length >= sizeof name)
        return 0;
    memcpy(name, command + start, length);
    name[length] = 0;
    if (strchr(name, '/') != nullptr)
        return access(name, X_OK) == 0;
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

// Whether the pager's status says the command interpreter could not start it.
static int notstarted(int status)
{
#ifdef _WIN32
    return status == -1;
#else
    return status == -1 ||
           (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127));
#endif
}

// Run print into one pager; 0 when it could not be started.
static int throughpager(const char *command, void (*print)(void *context), void *context)
{
    if (!findable(command))
        return 0;
    fflush(stdout);
    // The pager is a command of the user's, for the command interpreter, as git and man
    // run it.
    FILE *pager = popen(command, "w");  // NOLINT(cert-env33-c)
    if (pager == nullptr)
        return 0;
    int saved = dup(1);
    if (saved < 0 || dup2(fileno(pager), 1) < 0) {
        if (saved >= 0)
            close(saved);
        pclose(pager);
        return 0;
    }
#ifdef SIGPIPE
    // A pager left before the end closes the pipe: the rest is not written, that is all.
    void (*pipehandler)(int) = signal(SIGPIPE, SIG_IGN);
#endif
    print(context);
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    int status = pclose(pager);
#ifdef SIGPIPE
    signal(SIGPIPE, pipehandler);
#endif
    clearerr(stdout);
    return !notstarted(status);
}

void paged(void (*print)(void *context), void *context)
{
    fflush(stdout);
    if (isatty(fileno(stdout))) {
        const char *user = getenv("PAGER");
        if (user != nullptr && user[0] != 0 && throughpager(user, print, context))
            return;
        if (throughpager(defaultpager, print, context))
            return;
    }
    print(context);
}
