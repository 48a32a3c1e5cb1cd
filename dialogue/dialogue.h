// The one console dialogue that all four programs run, with each program's texts.
#ifndef DES_DIALOGUE_DIALOGUE_H
#define DES_DIALOGUE_DIALOGUE_H

#include "des.h"
#include "entry.h"
#include "text.h"

// The texts of one entry (block or key), trailing blanks included.
struct entrytexts {
    fieldkind kind;
    const char *prompt;   // prompt line
    const char *label;    // field label line
    const char *echo;     // an ASCII field's hexadecimal echo: the text before the digits
    const char *echoend;  // and after them, before the line break
    const char *bits;     // bits label
};

// What makes one program: its texts, its direction and whether it shows the result as characters.
struct dialogue {
    const char *name;  // for messages on standard error
    const char *banner;
    entrytexts block;
    entrytexts key;
    const char *running;      // printed while the transform runs
    const char *resultlabel;  // printed by BINTOHEX
    const char *resultbits;
    decltype(des) *transform;  // des or d_des
    int showchars;             // print the "Decipher ASCII: " line
    // What destrace does with block and key instead of the transform and the result
    // lines; null in the other programs.
    void (*trace)(const int *inpt, const int *key);
};

// Run the dialogue once, from clearing the screen to the closing key press;
// returns the exit status.
int rundialogue(const dialogue *d);

#endif
