// The exit status once the output is written. In a file of its own, so that a program
// that needs nothing else of the text writer does not carry it.
#include <stdio.h>

#include "text.h"

int outputstatus(const char *name)
{
    // A result that could not be written is a failure, not a success.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: the output could not be written\n", name);
        return 1;
    }
    return 0;
}
