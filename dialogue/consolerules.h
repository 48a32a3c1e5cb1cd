// What the console layer decides, from the console's state alone: the same rules on a
// POSIX terminal and in a Windows console, and callable without either.
#ifndef DES_DIALOGUE_CONSOLERULES_H
#define DES_DIALOGUE_CONSOLERULES_H

// Whether the screen is cleared at the start and the closing key awaited: only when
// standard output is the console (a terminal), where a person sees the dialogue.
int seesdialogue(int outputisconsole);

// The steps of the closing wait.
enum waitstep { waitflush, waitkey };

// The closing wait's steps for a console state, in order, into steps (room for two);
// returns their number. Standard output is flushed first, always, so that "Press ENTER"
// stands on the screen before the key is read; the key is read only where a person sees
// the dialogue and there is a keyboard (a terminal) to read it from.
int waitsteps(int outputisconsole, int haskeyboard, waitstep *steps);

// How long, in milliseconds, the wait goes on taking what arrives with the key,
// `sincekey` ms after the key's first byte came: until nothing more has come for 100 ms
// (the bytes of one key, the rest of a paste, come faster), and for 1000 ms after the
// key at most, so that a key held down does not keep the program. 0: no longer.
int waitmore(long sincekey);

// What the Windows console does next while it takes what arrives with the key, `sincekey`
// ms after the key and `sincelast` ms after the last byte taken (or the key), with a
// byte waiting or not: the same rule as waitmore's.
enum pastestep { pastetake, pastepoll, pasteend };
pastestep pastenext(long sincekey, long sincelast, int waiting);

// Whether a standard stream of a Windows program is the console: a character device
// (GetFileType) whose console mode can be read (GetConsoleMode). NUL and a serial port
// are character devices too, but no console: nobody sees a dialogue there, nor types a
// key.
int windowsconsole(int characterdevice, int hasconsolemode);

// Whether the command interpreter that runs a pager said, by its exit code, that it
// could not start it: sh's 126 (found, not runnable) and 127 (not found); cmd's 9009
// (not recognized) and -1 (cmd itself could not be started) on Windows.
int interpreternotstarted(int exitcode, int windows);

#endif
