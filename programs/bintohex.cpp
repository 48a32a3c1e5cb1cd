// Hexadecimal text out: bits to digits (BINTOHEX), bits to bytes (BINTOCHARS),
// bytes to digits (ASCIITOHEX).
#include "convert.h"

// The value of the 4-bit group i of a bit vector, element 4i weighing 8.
static int nibble(const int *bits, int i)
{
    int sum = 0, weight = 1;
    for (int j = 0; j < 4; j++) {
        sum += bits[4 * i + 3 - j] * weight;
        weight *= 2;
    }
    return sum;
}

static char digitchar(int value) { return static_cast<char>(value <= 9 ? value + 48 : value + 87); }

void BINTOHEX(const int *jotput, const char *label)
{
    // Each digit followed by three blanks, as "%c   " prints it.
    char line[16 * 4 + 1];
    for (int i = 0; i < 16; i++) {
        line[4 * i] = digitchar(nibble(jotput, i));
        line[4 * i + 1] = line[4 * i + 2] = line[4 * i + 3] = ' ';
    }
    line[64] = 0;
    std::fputs(label, stdout);
    std::fputs(line, stdout);
}

void ASCIITOHEX(const char *stext, char *htext)
{
    for (int i = 0; i < 8; i++) {
        unsigned char H = (static_cast<unsigned char>(stext[i]) & 0xF0) >> 4;
        unsigned char L = static_cast<unsigned char>(stext[i]) & 0x0F;
        htext[2 * i] = digitchar(H);
        htext[2 * i + 1] = digitchar(L);
    }
    htext[16] = 0;
}

void BINTOCHARS(const int *jotput)
{
    for (int i = 0; i < 16; i += 2) {
        int byte = nibble(jotput, i) * 16 + nibble(jotput, i + 1);
        // Control bytes, DEL and bytes from 0x80 up would reach the terminal as commands.
        std::putchar(byte >= 0x20 && byte <= 0x7E ? byte : '.');
        std::putchar(' ');
    }
}
