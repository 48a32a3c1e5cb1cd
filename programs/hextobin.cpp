// Hexadecimal text to bits.
#include "convert.h"

int hexdigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void HEXTOBIN(const char *htext, int *result, gl4_16array hexinbin)
{
    for (int i = 0; i < 16; i++) {
        int value = hexdigit(htext[i]);
        if (value < 0)
            value = 0;
        for (int j = 0; j < 4; j++)
            result[4 * i + j] = hexinbin[j][value];
    }
}
