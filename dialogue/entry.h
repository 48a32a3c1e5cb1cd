// Typed text into bits: the entry fields, what is read into them and how their text
// becomes a 64-bit vector.
#ifndef DES_DIALOGUE_ENTRY_H
#define DES_DIALOGUE_ENTRY_H

#include <stdio.h>

#include "des.h"

// The two kinds of entry field: 16 hexadecimal digits, or 8 ASCII characters (bytes)
// that are turned into 16 hexadecimal digits.
enum fieldkind { hexfield, asciifield };

// Show a field of the given kind pre-filled with '0' under its label line, with the
// cursor back at its start, read the word typed over it from standard input and print
// the notes about it (an ASCII entry is followed by a line break first). htext (17
// characters) receives the field's hexadecimal text: the typed digits, or the 8 bytes
// of the ASCII field as 16 digits.
void typeentry(fieldkind kind, const char *label, char *htext);

// Show what was printed before a read of `in` that can wait for someone typing:
// standard output is flushed, unless `in` is a regular file, whose reads never wait
// (the output is then written as it fills its buffer, and at the end).
void flushforinput(FILE *in);

// Read one word from `in` into field, as scanf("%s") does, but never past `size`
// characters and the zero byte after them: leading white space is skipped, the typed
// characters replace the field from position 0 and a zero byte follows them.
// Characters beyond `size` are read and dropped, so they never become the next entry;
// the white space that ends the word stays in the input. *typed is the number of
// characters kept, *longer is 1 when some were dropped. At the end of input the field
// keeps what it held and *typed is 0. End of input typed at a terminal (Ctrl-D) ends
// this word only: a line break is printed where the Enter would have ended the line,
// and the next call reads from the terminal again. A read error stays in ferror(in).
void readword(FILE *in, char *field, int size, int *typed, int *longer);

// Turn the 16 characters of htext into 64 bits, four per digit, with the digit table;
// any character that is not a hexadecimal digit counts as 0.
void HEXTOBIN(const char *htext, int *result, gl4_16array hexinbin);

// Turn the 8 bytes of an ASCII field into 16 hexadecimal digits and a zero byte:
// the upper half of byte i (H) becomes digit 2i, its lower half (L) digit 2i + 1.
void ASCIITOHEX(const char *stext, char *htext);

#endif
