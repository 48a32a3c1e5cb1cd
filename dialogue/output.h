// Bits into printed text: the bits lines, the result in hexadecimal and as characters.
#ifndef DES_DIALOGUE_OUTPUT_H
#define DES_DIALOGUE_OUTPUT_H

#include "bits.h"

// Print the label, then the 64 bits of a vector as the digits 0 and 1, no separator.
void printbits(const char *label, const int *bits);

// Print the label, then the 64 bits of jotput as 16 lower-case hexadecimal digits,
// each followed by three blanks; no line break.
void BINTOHEX(const int *jotput, const char *label);

// Print the 8 bytes of jotput as characters, each followed by one blank; a byte that is
// not printable ASCII (below 0x20, 0x7F, from 0x80 up) prints as '.'; no line break.
void BINTOCHARS(const int *jotput);

#endif
