// The console: the operations that differ between a Windows console and a POSIX terminal.
#ifndef DES_DIALOGUE_CONSOLE_H
#define DES_DIALOGUE_CONSOLE_H

#include <signal.h>
#include <stdio.h>

// Clear the console window; nothing when standard output is not a terminal.
void clearscreen();

// Wait for one key press, read without echo and discarded with whatever arrives with it
// (the rest of a paste); keys typed before the wait do not count. Returns at once when
// standard output is not a terminal (nobody sees the request) or there is no terminal
// to read the key from.
void waitforkey();

// Read and drop what arrives at the terminal `in` until it has been quiet for a moment,
// as the wait does with the rest of a paste (waitmore), and then what stands typed
// ahead: the lines pasted after the one that ended a quiz, so that they do not reach
// the shell. Nothing when `in` is no terminal.
void discardpaste(FILE *in);

// Ctrl-C while a person answers at the terminal: catch SIGINT, setting *flag (on), or
// give it back its former action (off). While it is caught, Ctrl-C is held back except
// while waitinput waits, so that one pressed between a look at *flag and a read that
// waits is never lost; a terminal on `in` is read byte by byte, without a buffer.
void catchinterrupt(int on, FILE *in, volatile sig_atomic_t *flag);

// Wait until the terminal `in` has a byte to read, or Ctrl-C is caught: 1, or 0 after
// Ctrl-C. At once 1 when `in` is no terminal or Ctrl-C is not caught.
int waitinput(FILE *in);

// Whether standard output is the terminal (console), where a person sees the dialogue.
int outputisconsole();

// Whether `in` reads from the terminal (console), where a person types.
int inputisconsole(FILE *in);

#endif
