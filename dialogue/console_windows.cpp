// The console on Windows: the command interpreter's cls and the C runtime's _getch.
#include <conio.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "console.h"
#include "consolerules.h"

int outputisconsole() { return _isatty(_fileno(stdout)); }

int inputisconsole(FILE *in) { return _isatty(_fileno(in)); }

void clearscreen()
{
    fflush(stdout);
    if (seesdialogue(outputisconsole()))
        (void)system("cls");
}

// Take one key and whatever arrives with it (the rest of a paste), until the console
// has been quiet for a moment.
static void takekey()
{
    (void)_getch();
    DWORD key = GetTickCount();
    for (int more; (more = waitmore(static_cast<long>(GetTickCount() - key))) > 0;) {
        DWORD asked = GetTickCount();
        while (!_kbhit() && GetTickCount() - asked < static_cast<DWORD>(more))
            Sleep(10);
        if (!_kbhit())
            return;
        (void)_getch();
    }
}

void waitforkey()
{
    // The console is the keyboard: _getch reads it whatever standard input is.
    waitstep steps[2];
    int n = waitsteps(outputisconsole(), 1, steps);
    for (int i = 0; i < n; i++) {
        if (steps[i] == waitflush)
            fflush(stdout);
        else
            takekey();
    }
}
