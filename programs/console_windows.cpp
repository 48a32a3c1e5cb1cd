// The console on Windows: the command interpreter's cls and the C runtime's _getch.
#include <conio.h>
#include <cstdio>
#include <cstdlib>

#include "console.h"

void clearscreen()
{
    std::fflush(stdout);
    (void)std::system("cls");
}

void waitforkey()
{
    std::fflush(stdout);
    (void)_getch();
}
