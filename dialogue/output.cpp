// Bits into printed text.
#include <stdio.h>

#include "output.h"

void printbits(const char *label, const int *bits)
{
    char line[65];
    for (int j = 0; j < 64; j++)
        line[j] = bits[j] ? '1' : '0';
    line[64] = 0;
    fputs(label, stdout);
    fputs(line, stdout);
}

void BINTOHEX(const int *jotput, const char *label)
{
    // Each digit followed by three blanks, as "%c   " prints it.
    char line[16 * 4 + 1];
    for (int i = 0; i < 16; i++) {
        line[4 * i] = digitchar(nibble(jotput, i));
        line[4 * i + 1] = line[4 * i + 2] = line[4 * i + 3] = ' ';
    }
    line[64] = 0;
    fputs(label, stdout);
    fputs(line, stdout);
}

void BINTOCHARS(const int *jotput)
{
    for (int i = 0; i < 16; i += 2) {
        int byte = nibble(jotput, i) * 16 + nibble(jotput, i + 1);
        // Control bytes, DEL and bytes from 0x80 up would reach the terminal as commands.
        putchar(byte >= 0x20 && byte <= 0x7E ? byte : '.');
        putchar(' ');
    }
}
