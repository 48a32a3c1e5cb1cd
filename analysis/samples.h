// What the tables make of DES over random blocks and keys: round trips, the avalanche
// of one flipped bit round by round, the strict avalanche criterion, and whether the
// cipher is affine. Each sample is drawn from its own number and the seed, so samples
// measured in any order or on any number of threads add up to the same sums.
#ifndef DES_ANALYSIS_SAMPLES_H
#define DES_ANALYSIS_SAMPLES_H

#include "des.h"
#include "random.h"

// The stream of random numbers of one sample: one per (seed, sample number).
void samplestart(splitmix *r, unsigned long long seed, long long sample);

// Sums over samples; rows 0 to 15 are after rounds 1 to 16, row 16 the result.
struct samplesums {
    long long samples;
    long long plainbits[17];  // differing bits of L R, over the 64 block bits flipped in turn
    long long keybits[17];    // the same for one key bit (not a parity bit) flipped
    int sac[64][64];          // [i][j]: the times result bit j changed when block bit i flipped
    long long roundtrips;     // blocks that decryption gave back (when `full`)
    long long affine;         // samples with E(a) xor E(b) xor E(c) = E(a xor b xor c)
};
void samplesclear(samplesums *s);
void samplesadd(samplesums *to, const samplesums *from);

// Measure samples first to first + count - 1 of the seed with the tables in e (read
// already: load flags clear), into sums; `full` also measures round trips and whether
// the cipher is affine, each sample under its own key.
void samplesmeasure(destables *e, unsigned long long seed, long long first, long long count,
                    int full, samplesums *sums);

// A block that does not come back from encrypting and decrypting under key: the
// worked example first, then a fixed sequence of 64 random ones. 1 with block, key, its
// encryption and what decrypting that gave (64 bits each), or 0 when all come back.
int roundtripwitness(destables *e, int *block, int *key, int *encrypted, int *back);

#endif
