// The console: the operations that differ between a Windows console and a POSIX terminal.
#ifndef DES_DIALOGUE_CONSOLE_H
#define DES_DIALOGUE_CONSOLE_H

#include <stdio.h>

// Clear the console window; nothing when standard output is not a terminal.
void clearscreen();

// Wait for one key press, read without echo and discarded with whatever arrives with it
// (the rest of a paste); keys typed before the wait do not count. Returns at once when
// standard output is not a terminal (nobody sees the request) or there is no terminal
// to read the key from.
void waitforkey();

// Whether standard output is the terminal (console), where a person sees the dialogue.
int outputisconsole();

// Whether `in` reads from the terminal (console), where a person types.
int inputisconsole(FILE *in);

#endif
