// Random blocks and keys through the transform, L and R taken after each round from
// the transform's observer, and the figures with their standard errors.
#include <math.h>
#include <string.h>

#include "bits.h"
#include "samples.h"

void samplestart(splitmix *r, unsigned long long seed, long long sample)
{
    r->state = seed * 0xD1B54A32D192ED03ULL + static_cast<unsigned long long>(sample);
    splitmixnext(r);
}

void samplesclear(samplesums *s) { memset(s, 0, sizeof *s); }

void samplesadd(samplesums *to, const samplesums *from)
{
    to->samples += from->samples;
    for (int r = 0; r < 17; r++) {
        to->plainbits[r] += from->plainbits[r];
        to->plainsquares[r] += from->plainsquares[r];
        to->keybits[r] += from->keybits[r];
        to->keysquares[r] += from->keysquares[r];
    }
    for (int b = 0; b < 64; b++)
        to->keyflips[b] += from->keyflips[b];
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 64; j++)
            to->sac[i][j] += from->sac[i][j];
    to->roundtrips += from->roundtrips;
    to->affine += from->affine;
}

// L R after each round (rows 0 to 15) and the result (row 16) of one encryption.
struct registers {
    int lr[17][64];
};

// The observer of a round: L and R after round i into row i of the registers.
static void recordround(void *context, int i, const int * /*kn*/, const int * /*f*/,
                        const int *newl, const int *newr)
{
    int *row = static_cast<registers *>(context)->lr[i];
    memcpy(row, newl, 32 * sizeof(int));
    memcpy(row + 32, newr, 32 * sizeof(int));
}

// Encrypt block under key with the tables e, L R after each round into r.
static void encrypt(const destables *e, const int *block, const int *key, registers *r)
{
    desobserver obs = {r, nullptr, nullptr, recordround, nullptr};
    desrun(e, block, key, r->lr[16], 0, 16, &obs);
}

// The differing bits of two runs, row by row, into d[0..16].
static void differences(const registers *a, const registers *b, long long *d)
{
    for (int row = 0; row < 17; row++) {
        d[row] = 0;
        for (int j = 0; j < 64; j++)
            d[row] += a->lr[row][j] != b->lr[row][j];
    }
}

// Add one sample's differing bits, row by row, to sums and their squares to squares.
static void addsample(const long long *d, long long *sums, long long *squares)
{
    for (int row = 0; row < 17; row++) {
        sums[row] += d[row];
        squares[row] += d[row] * d[row];
    }
}

// One sample: the block bits flipped one at a time, one key bit of flipbits flipped,
// and when `full` the round trip and the affine test.
static void measureone(const destables *e, splitmix *random, const int *flipbits, int nflip,
                       int full, samplesums *sums)
{
    gl64array block, key, flipped;
    unpackbits(splitmixnext(random), 64, block);
    unpackbits(splitmixnext(random), 64, key);
    int keyflip = flipbits[splitmixnext(random) % static_cast<unsigned>(nflip)] - 1;

    registers base = {}, other = {};
    long long sample[17] = {}, d[17];
    encrypt(e, block, key, &base);
    for (int i = 0; i < 64; i++) {
        memcpy(flipped, block, sizeof flipped);
        flipped[i] ^= 1;
        encrypt(e, flipped, key, &other);
        differences(&base, &other, d);
        for (int row = 0; row < 17; row++)
            sample[row] += d[row];
        for (int j = 0; j < 64; j++)
            sums->sac[i][j] += base.lr[16][j] != other.lr[16][j];
    }
    addsample(sample, sums->plainbits, sums->plainsquares);
    memcpy(flipped, key, sizeof flipped);
    flipped[keyflip] ^= 1;
    encrypt(e, block, flipped, &other);
    differences(&base, &other, d);
    addsample(d, sums->keybits, sums->keysquares);
    sums->keyflips[keyflip]++;
    sums->samples++;
    if (!full)
        return;

    gl64array back;
    desrun(e, base.lr[16], key, back, 1, 16, nullptr);
    sums->roundtrips += memcmp(back, block, sizeof back) == 0;

    // Enc(a) xor Enc(b) xor Enc(c) against Enc(a xor b xor c), a the sample's block.
    gl64array b, c, abc, eb, ec, eabc;
    unpackbits(splitmixnext(random), 64, b);
    unpackbits(splitmixnext(random), 64, c);
    for (int j = 0; j < 64; j++)
        abc[j] = block[j] ^ b[j] ^ c[j];
    desrun(e, b, key, eb, 0, 16, nullptr);
    desrun(e, c, key, ec, 0, 16, nullptr);
    desrun(e, abc, key, eabc, 0, 16, nullptr);
    int same = 1;
    for (int j = 0; j < 64; j++)
        same = same && (base.lr[16][j] ^ eb[j] ^ ec[j]) == eabc[j];
    sums->affine += same;
}

void samplesmeasure(const destables *e, unsigned long long seed, long long first, long long count,
                    const int *flipbits, int nflip, int full, samplesums *sums)
{
    for (long long i = first; i < first + count; i++) {
        splitmix random;
        samplestart(&random, seed, i);
        measureone(e, &random, flipbits, nflip, full, sums);
    }
}

// The mean of n values of which `sum` is the sum and `squares` the sum of squares, each
// value divided by `scale`, and the standard error of that mean.
static samplefigure figure(long long sum, long long squares, long long n, double scale)
{
    samplefigure f = {0, -1};
    if (n < 1)
        return f;
    double s = static_cast<double>(sum), count = static_cast<double>(n);
    f.mean = s / count / scale;
    if (n > 1) {
        double variance = (static_cast<double>(squares) - s * s / count) / (count - 1);
        f.error = sqrt(variance > 0 ? variance / count : 0) / scale;
    }
    return f;
}

samplefigure blockflipfigure(const samplesums *s, int r)
{
    return figure(s->plainbits[r], s->plainsquares[r], s->samples, 64);
}

samplefigure keyflipfigure(const samplesums *s, int r)
{
    return figure(s->keybits[r], s->keysquares[r], s->samples, 1);
}

double sacdistance(const samplesums *s, int i, int j)
{
    if (s->samples < 1)
        return 0;
    double d = static_cast<double>(s->sac[i][j]) / static_cast<double>(s->samples) - 0.5;
    return d < 0 ? -d : d;
}

double sacmax(const samplesums *s)
{
    double m = 0;
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 64; j++)
            if (sacdistance(s, i, j) > m)
                m = sacdistance(s, i, j);
    return m;
}

double sacerror(long long samples)
{
    return samples > 0 ? 0.5 / sqrt(static_cast<double>(samples)) : 0.5;
}

double sacthreshold(long long samples) { return 4 * sacerror(samples); }

int sacmarked(const samplesums *s)
{
    double threshold = sacthreshold(s->samples);
    int n = 0;
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 64; j++)
            n += sacdistance(s, i, j) > threshold;
    return n;
}

int sacmark(const samplesums *s, int row, int column)
{
    double d = 0;
    for (int i = 2 * row; i < 2 * row + 2; i++)
        for (int j = 2 * column; j < 2 * column + 2; j++)
            if (sacdistance(s, i, j) > d)
                d = sacdistance(s, i, j);
    return d <= sacthreshold(s->samples) ? 0 : d < 0.25 ? 1 : d < 0.45 ? 2 : 3;
}

int roundtripwitness(const destables *e, int *block, int *key, int *encrypted, int *back)
{
    splitmix random;
    samplestart(&random, 0, 0);
    for (int i = 0; i <= 64; i++) {
        if (i == 0) {
            unpackbits(0x0123456789ABCDEFULL, 64, block);
            unpackbits(0x133457799BBCDFF1ULL, 64, key);
        } else {
            unpackbits(splitmixnext(&random), 64, block);
            unpackbits(splitmixnext(&random), 64, key);
        }
        desrun(e, block, key, encrypted, 0, 16, nullptr);
        desrun(e, encrypted, key, back, 1, 16, nullptr);
        if (memcmp(back, block, 64 * sizeof(int)) != 0)
            return 1;
    }
    return 0;
}
