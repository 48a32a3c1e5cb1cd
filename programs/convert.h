// Conversions between typed text and 64-bit vectors.
#ifndef DES_PROGRAMS_CONVERT_H
#define DES_PROGRAMS_CONVERT_H

#include "../engine/des.h"

// The value 0 to 15 of a hexadecimal digit ('0'-'9', 'a'-'f', 'A'-'F'), or -1 for any other
// character.
int hexdigit(char c);

// Turn the 16 characters of htext into 64 bits, four per digit, most significant
// first; any character that is not a hexadecimal digit counts as 0.
void HEXTOBIN(const char *htext, int *result, gl4_16array hexinbin);

// Print the label, then the 64 bits of jotput as 16 lower-case hexadecimal digits,
// each followed by three blanks; no line break.
void BINTOHEX(const int *jotput, const char *label);

// Print the 8 bytes of jotput as characters, each followed by one blank; a byte that is
// not printable ASCII (below 0x20, 0x7F, from 0x80 up) prints as '.'; no line break.
void BINTOCHARS(const int *jotput);

// Turn the 8 bytes of an ASCII field into 16 hexadecimal digits and a zero byte:
// the upper half of byte i (H) becomes digit 2i, its lower half (L) digit 2i + 1.
void ASCIITOHEX(const char *stext, char *htext);

#endif
