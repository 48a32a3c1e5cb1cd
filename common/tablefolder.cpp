// The tools' table folder, and their messages about it.
#include "tablefolder.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

#include "cmdline.h"
#include "text.h"

int folderpath(const char *dir, char *path, int size)
{
    size_t room = static_cast<size_t>(size);
#ifdef _WIN32
    if (dir == nullptr)
        return _getcwd(path, size) != nullptr;
    struct _stat st;
    if (_stat(dir, &st) != 0)
        return 0;
    if (!(st.st_mode & _S_IFDIR)) {
        errno = ENOTDIR;
        return 0;
    }
    if (_fullpath(path, dir, room) == nullptr)
        snprintf(path, room, "%s", dir);
    return 1;
#else
    if (dir == nullptr)
        return getcwd(path, room) != nullptr;
    struct stat st;
    if (stat(dir, &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return 0;
    }
    char whole[PATH_MAX];
    snprintf(path, room, "%s", realpath(dir, whole) != nullptr ? whole : dir);
    return 1;
#endif
}

int folderproblem(const char *program, const char *dir)
{
    const char *why = strerror(errno);
    char shown[4096];
    safetext(dir, shown, sizeof shown);
    fprintf(stderr, "%s: cannot read the folder %s: %s\n", program, shown, why);
    return statustables;
}

int tableproblem(const char *program, const char *dir, const glerror *err)
{
    char text[glmessagesize], shown[sizeof text];
    glmessage(err, text, sizeof text);
    text[strcspn(text, "\n")] = 0;
    safetext(text, shown, sizeof shown);
    fprintf(stderr, "%s: %s\n", program, shown);  // the message, ended as one line
    if (err->kind == tablecantopen && dir == nullptr) {
        char here[4096];
        if (!folderpath(nullptr, here, sizeof here))
            snprintf(here, sizeof here, "(unknown)");
        safetext(here, shown, sizeof shown);
        fprintf(stderr,
                "%s reads the table files from the working directory,\n  %s,\n"
                "or from the folder that --tables DIR names.\n",
                program, shown);
    }
    return statustables;
}
