// Bit vectors (one int per bit, element 0 the leftmost bit) as numbers and as
// hexadecimal text, and the bit counts of numbers: the one place for these conversions.
// A number holds a vector's element 0 in its top bit, so that its hexadecimal form reads
// as the standard prints the vector.
#ifndef DES_COMMON_BITS_H
#define DES_COMMON_BITS_H

#include <stdint.h>

// The n bits of a bit vector (n at most 64) as a number, element 0 the top bit; only
// the low bit of each element counts.
inline uint64_t packbits(const int *bits, int n)
{
    uint64_t v = 0;
    for (int j = 0; j < n; j++)
        v = v << 1 | static_cast<uint64_t>(bits[j] & 1);
    return v;
}

// The n low bits of v as a bit vector, the top one first.
inline void unpackbits(uint64_t v, int n, int *bits)
{
    for (int j = 0; j < n; j++)
        bits[j] = static_cast<int>((v >> (n - 1 - j)) & 1);
}

// The character of a digit value 0 to 15: '0' to '9', then lower-case 'a' to 'f'.
inline char digitchar(int value) { return static_cast<char>(value <= 9 ? value + 48 : value + 87); }

// The value of the 4-bit group i of a bit vector, element 4i weighing 8.
inline int nibble(const int *bits, int i)
{
    return 8 * (bits[4 * i] & 1) + 4 * (bits[4 * i + 1] & 1) + 2 * (bits[4 * i + 2] & 1) +
           (bits[4 * i + 3] & 1);
}

// The n / 4 lower-case hexadecimal digits of n bits (a multiple of 4) into text, and a
// zero byte.
inline void hexdigits(const int *bits, int n, char *text)
{
    for (int i = 0; i < n / 4; i++)
        text[i] = digitchar(nibble(bits, i));
    text[n / 4] = 0;
}

// The 16 lower-case hexadecimal digits of a 64-bit number into text (17 bytes).
inline void numberdigits(uint64_t v, char *text)
{
    for (int i = 0; i < 16; i++)
        text[i] = digitchar(static_cast<int>((v >> (60 - 4 * i)) & 15));
    text[16] = 0;
}

// The value 0 to 15 of a hexadecimal digit ('0'-'9', 'a'-'f', 'A'-'F'), or -1.
inline int digitvalue(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// The number of bits set in v, and their parity.
inline int popcount64(uint64_t v)
{
    int n = 0;
    for (; v != 0; v &= v - 1)
        n++;
    return n;
}
inline int parity64(uint64_t v) { return popcount64(v) & 1; }
inline int parity(unsigned v) { return parity64(v); }

#endif
