// 64-bit numbers as the engine's bit vectors.
#ifndef DES_TESTS_BITVECTOR_H
#define DES_TESTS_BITVECTOR_H

#include <cstdint>

// The 64 bits of v, most significant first.
inline void tobits(uint64_t v, int *bits)
{
    for (int j = 0; j < 64; j++)
        bits[j] = static_cast<int>((v >> (63 - j)) & 1);
}

#endif
