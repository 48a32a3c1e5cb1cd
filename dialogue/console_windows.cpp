// The console on Windows: the command interpreter's cls and the C runtime's _getch.
#include <conio.h>
#include <io.h>
#include <stdio.h>
#include <signal.h>
#include <stdlib.h>
#include <windows.h>

#include "console.h"
#include "consolerules.h"

// Whether the descriptor fd is the console: _isatty says so of any character device,
// NUL included, where nobody sees the dialogue or types a key.
static int isconsole(int fd)
{
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode;
    return windowsconsole(h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR,
                          h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0);
}

int outputisconsole()
{
    static int answer = -1;  // asked once
    if (answer < 0)
        answer = isconsole(_fileno(stdout));
    return answer;
}

int inputisconsole(FILE *in) { return isconsole(_fileno(in)); }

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
    DWORD key = GetTickCount(), last = key;
    for (;;) {
        DWORD now = GetTickCount();
        switch (pastenext(static_cast<long>(now - key), static_cast<long>(now - last), _kbhit())) {
        case pastetake:
            (void)_getch();
            last = GetTickCount();
            break;
        case pastepoll:
            Sleep(10);
            break;
        case pasteend:
            return;
        }
    }
}

void discardpaste(FILE *in)
{
    if (!_isatty(_fileno(in)))
        return;
    HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
    DWORD start = GetTickCount();
    for (int more; (more = waitmore(static_cast<long>(GetTickCount() - start))) > 0;) {
        if (WaitForSingleObject(console, static_cast<DWORD>(more)) != WAIT_OBJECT_0)
            break;
        FlushConsoleInputBuffer(console);
    }
    FlushConsoleInputBuffer(console);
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

// Ctrl-C caught: the flag that catchinterrupt was given, and the action before.
static volatile sig_atomic_t *interruptflag = nullptr;
static void (*interruptformer)(int) = SIG_DFL;

// SIGINT caught (the console runs the handler on a thread of its own): the flag set.
static void interrupthandler(int /*sig*/)
{
    if (interruptflag != nullptr)
        *interruptflag = 1;
    signal(SIGINT, interrupthandler);
}

void catchinterrupt(int on, FILE * /*in*/, volatile sig_atomic_t *flag)
{
    if (on) {
        interruptflag = flag;
        interruptformer = signal(SIGINT, interrupthandler);
    } else {
        signal(SIGINT, interruptformer);
        interruptflag = nullptr;
    }
}

// The console's read returns at Ctrl-C by itself.
int waitinput(FILE * /*in*/) { return 1; }
