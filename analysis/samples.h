// What the tables make of DES over random blocks and keys: round trips, the avalanche
// of one flipped bit round by round, the strict avalanche criterion, and whether the
// cipher is affine; each figure with its standard error. Each sample is drawn from its
// own number and the seed, so samples measured in any order or on any number of threads
// add up to the same sums.
#ifndef DES_ANALYSIS_SAMPLES_H
#define DES_ANALYSIS_SAMPLES_H

#include "des.h"
#include "random.h"

// The stream of random numbers of one sample: one per (seed, sample number).
void samplestart(splitmix *r, unsigned long long seed, long long sample);

// Sums over samples; rows 0 to 15 are after rounds 1 to 16, row 16 the result.
struct samplesums {
    long long samples;
    long long plainbits[17];     // differing bits of L R, over the 64 block bits flipped in turn
    long long plainsquares[17];  // the squares of each sample's sum of them
    long long keybits[17];       // the same for one key bit flipped, a bit some round key uses
    long long keysquares[17];    // and their squares
    long long keyflips[64];      // how often each key bit (0 the leftmost) was the one flipped
    int sac[64][64];             // [i][j]: the times result bit j changed when block bit i flipped
    long long roundtrips;        // blocks that decryption gave back (when `full`)
    long long affine;            // samples with Enc(a) xor Enc(b) xor Enc(c) = Enc(a xor b xor c)
};
void samplesclear(samplesums *s);
void samplesadd(samplesums *to, const samplesums *from);

// Measure samples first to first + count - 1 of the seed with the tables in e (read
// already), into sums. Each sample flips every block bit in turn and one key bit, drawn
// from the nflip key bits of flipbits (numbered 1 to 64: the bits the round keys use);
// `full` also measures the round trip and whether the cipher is affine, each sample
// under its own key.
void samplesmeasure(const destables *e, unsigned long long seed, long long first, long long count,
                    const int *flipbits, int nflip, int full, samplesums *sums);

// A figure measured on samples: the mean over them, and the standard error of that mean
// from their spread (negative when there are fewer than two samples).
struct samplefigure {
    double mean, error;
};

// The mean number of differing bits of L R after round r + 1 (r 16: of the result) for
// one flipped block bit, each sample the mean of its 64 flips; for one flipped key bit.
samplefigure blockflipfigure(const samplesums *s, int r);
samplefigure keyflipfigure(const samplesums *s, int r);

// The strict avalanche criterion: a flipped block bit i should change result bit j half
// the time. The distance of that frequency from 1/2, and the largest over the 64 x 64
// pairs.
double sacdistance(const samplesums *s, int i, int j);
double sacmax(const samplesums *s);
// The standard error of a frequency of 1/2 measured on n samples, 1 / (2 sqrt(n)), and
// the distance from 1/2 beyond which a pair is marked: four standard errors, which
// chance passes about once in 16,000 pairs.
double sacerror(long long samples);
double sacthreshold(long long samples);
// The number of pairs marked.
int sacmarked(const samplesums *s);
// The mark of the 2 x 2 pairs of block bits 2 row, 2 row + 1 and result bits 2 column,
// 2 column + 1, the largest distance of the four: 0 none (within the threshold), else
// 1 below 0.25, 2 below 0.45, 3 for 0.45 or more (the bit almost never or almost always
// changes).
int sacmark(const samplesums *s, int row, int column);

// A block that does not come back from encrypting and decrypting under key: the
// worked example first, then a fixed sequence of 64 random ones. 1 with block, key, its
// encryption and what decrypting that gave (64 bits each), or 0 when all come back.
int roundtripwitness(const destables *e, int *block, int *key, int *encrypted, int *back);

#endif
