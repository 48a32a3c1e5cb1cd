// The console on Windows: the command interpreter's cls and the C runtime's _getch.
#include <conio.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include "console.h"

// Whether standard output is the console, where the dialogue is seen.
static int onconsole() { return _isatty(_fileno(stdout)); }

void clearscreen()
{
    fflush(stdout);
    if (onconsole())
        (void)system("cls");
}

void waitforkey()
{
    fflush(stdout);
    // Only a person who sees the dialogue on the console is asked for a key.
    if (onconsole())
        (void)_getch();
}
