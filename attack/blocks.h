// Blocks and halves as numbers: bit vectors packed most significant first, so that
// element 0 (bit 1 of the standard) is the top bit and the hexadecimal form reads as
// the standard prints it.
#ifndef DES_ATTACK_BLOCKS_H
#define DES_ATTACK_BLOCKS_H

#include <cstdint>

#include "des.h"

// The n bits of a bit vector (n at most 64) as a number, element 0 the top bit.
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

// Bit i (0 the leftmost) of a 32-bit half.
inline int halfbit(uint32_t h, int i) { return static_cast<int>((h >> (31 - i)) & 1); }

// The number of bits set in v, and their parity.
inline int popcount64(uint64_t v)
{
    int n = 0;
    for (; v != 0; v &= v - 1)
        n++;
    return n;
}
inline int parity64(uint64_t v) { return popcount64(v) & 1; }

// The transform of `rounds` rounds (1 to 16) encrypting block under key, on the
// caller's state.
inline uint64_t transformblock(destables *e, uint64_t block, uint64_t key, int rounds)
{
    int p[64], k[64], c[64];
    unpackbits(block, 64, p);
    unpackbits(key, 64, k);
    desrun(e, p, k, c, 0, rounds, nullptr);
    return packbits(c, 64);
}

#endif
