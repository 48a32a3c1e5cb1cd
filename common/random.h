// The one random generator: SplitMix64 (Steele, Lea and Flood, "Fast splittable
// pseudorandom number generators", OOPSLA 2014), a 64-bit state stepped by a constant
// and each output the state's finalizer. Numbered streams come from one seed, so that
// work spread over threads draws the same numbers in any order.
#ifndef DES_COMMON_RANDOM_H
#define DES_COMMON_RANDOM_H

#include <stdint.h>

// SplitMix64's finalizer: a bijection of 64-bit numbers that mixes every bit into every
// other.
inline uint64_t mix64(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

struct splitmix {
    uint64_t state;
};

// The next number of a stream.
inline uint64_t splitmixnext(splitmix *r) { return mix64(r->state += 0x9E3779B97F4A7C15ULL); }

// Stream `number` of a seed: streams of different numbers (or seeds) are unrelated.
inline splitmix splitmixstream(uint64_t seed, uint64_t number)
{
    splitmix r = {mix64(seed ^ mix64(number + 0x6A09E667F3BCC909ULL))};
    return r;
}

#endif
