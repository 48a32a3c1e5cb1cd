// Bits to hexadecimal text.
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
    std::printf("%s", label);
    for (int i = 0; i < 16; i++)
        std::printf("%c   ", digitchar(nibble(jotput, i)));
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
        std::printf("%c ", byte >= 0x20 && byte <= 0x7E ? byte : '.');
    }
}
