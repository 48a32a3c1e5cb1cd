// The folder a tool reads its table files from (--tables DIR, or the working
// directory), and what a tool says when they cannot be used.
#ifndef DES_COMMON_TABLEFOLDER_H
#define DES_COMMON_TABLEFOLDER_H

#include "des.h"

// The whole path of the folder dir (the working directory's when dir is null) into
// path; 0 with errno set when it is no folder that can be read.
int folderpath(const char *dir, char *path, int size);

// Say on standard error that the folder dir cannot be read ("PROGRAM: cannot read the
// folder DIR: WHY"); returns the exit status for it, statustables.
int folderproblem(const char *program, const char *dir);

// Say on standard error what is wrong with a table file, as "PROGRAM: " and the message
// the block programs print; for a file that cannot be opened in the working directory
// (dir null), also where the files were looked for. Control bytes in the file's name
// are shown as '?'. Returns statustables.
int tableproblem(const char *program, const char *dir, const glerror *err);

#endif
