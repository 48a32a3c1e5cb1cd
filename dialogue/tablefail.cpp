// A table file that cannot be used, as the programs report it: the message on standard
// output and exit status 1.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "des.h"

#ifndef DES_BIN_FOLDER
#define DES_BIN_FOLDER "build/bin"
#endif

// Whether standard error goes where standard output goes (one terminal, one file).
static int sharedoutput()
{
#ifdef _WIN32
    return _isatty(1) && _isatty(2);
#else
    struct stat out, err;
    return fstat(1, &out) == 0 && fstat(2, &err) == 0 && out.st_dev == err.st_dev &&
           out.st_ino == err.st_ino;
#endif
}

void glfail(const glerror *err)
{
    char text[glmessagesize];
    glmessage(err, text, sizeof text);
    fputs(text, stdout);
    if (err->kind == tablecantopen) {
        // Standard output gets the message alone; standard error says where the files
        // are looked for, and where the build put them.
        fflush(stdout);
        char here[4096];
#ifdef _WIN32
        const char *cwd = _getcwd(here, sizeof here);
#else
        const char *cwd = getcwd(here, sizeof here);
#endif
        fprintf(stderr,
                "%sThe table files are read from the working directory:\n  %s\n"
                "The build puts them beside the programs, in " DES_BIN_FOLDER ";\n"
                "start the programs from there.\n",
                sharedoutput() ? "\n" : "", cwd != nullptr ? cwd : "(unknown)");
    }
    exit(1);
}
