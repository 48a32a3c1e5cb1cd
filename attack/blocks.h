// Blocks and halves as numbers: bit vectors packed most significant first, so that
// element 0 (bit 1 of the standard) is the top bit and the hexadecimal form reads as
// the standard prints it.
#ifndef DES_ATTACK_BLOCKS_H
#define DES_ATTACK_BLOCKS_H

#include <cstdint>

#include "bits.h"
#include "des.h"

// Bit i (0 the leftmost) of a 32-bit half.
inline int halfbit(uint32_t h, int i) { return static_cast<int>((h >> (31 - i)) & 1); }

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
