// Bits into printed text: the bits lines, the result in hexadecimal and as characters.
#ifndef DES_DIALOGUE_OUTPUT_H
#define DES_DIALOGUE_OUTPUT_H

// The character of a digit value 0 to 15: '0' to '9', then lower-case 'a' to 'f'.
char digitchar(int value);

// The value of the 4-bit group i of a bit vector, element 4i weighing 8.
int nibble(const int *bits, int i);

// The n / 4 lower-case hexadecimal digits of n bits (a multiple of 4) into text, and a
// zero byte.
void hexdigits(const int *bits, int n, char *text);

// Print the label, then the 64 bits of a vector as the digits 0 and 1, no separator.
void printbits(const char *label, const int *bits);

// Print the label, then the 64 bits of jotput as 16 lower-case hexadecimal digits,
// each followed by three blanks; no line break.
void BINTOHEX(const int *jotput, const char *label);

// Print the 8 bytes of jotput as characters, each followed by one blank; a byte that is
// not printable ASCII (below 0x20, 0x7F, from 0x80 up) prints as '.'; no line break.
void BINTOCHARS(const int *jotput);

#endif
