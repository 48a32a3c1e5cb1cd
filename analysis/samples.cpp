// Random blocks and keys through the transform, L and R taken after each round from
// the transform's observer.
#include <string.h>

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
        to->keybits[r] += from->keybits[r];
    }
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

static void recordround(void *context, int i, const int * /*kn*/, const int * /*f*/,
                        const int *newl, const int *newr)
{
    int *row = static_cast<registers *>(context)->lr[i];
    memcpy(row, newl, 32 * sizeof(int));
    memcpy(row + 32, newr, 32 * sizeof(int));
}

static void encrypt(destables *e, const int *block, const int *key, registers *r)
{
    desobserver obs = {r, nullptr, nullptr, recordround, nullptr};
    desrun(e, block, key, r->lr[16], 0, 16, &obs);
}

// The 64 bits of a number, the most significant first.
static void tobits(unsigned long long v, int *bits)
{
    for (int j = 0; j < 64; j++)
        bits[j] = static_cast<int>((v >> (63 - j)) & 1);
}

// Add the differing bits of two runs, row by row, to sums[0..16].
static void adddifferences(const registers *a, const registers *b, long long *sums)
{
    for (int row = 0; row < 17; row++) {
        int d = 0;
        for (int j = 0; j < 64; j++)
            d += a->lr[row][j] != b->lr[row][j];
        sums[row] += d;
    }
}

// One sample: the block bits flipped one at a time, one key bit flipped, and when
// `full` the round trip and the affine test.
static void measureone(destables *e, splitmix *random, int full, samplesums *sums)
{
    gl64array block, key, flipped;
    tobits(splitmixnext(random), block);
    tobits(splitmixnext(random), key);
    // A key bit that is not a parity bit: bit 8k + t for t from 0 to 6.
    int keyflip = static_cast<int>(splitmixnext(random) % 56);
    keyflip = keyflip / 7 * 8 + keyflip % 7;

    registers base = {}, other = {};
    encrypt(e, block, key, &base);
    for (int i = 0; i < 64; i++) {
        memcpy(flipped, block, sizeof flipped);
        flipped[i] ^= 1;
        encrypt(e, flipped, key, &other);
        adddifferences(&base, &other, sums->plainbits);
        for (int j = 0; j < 64; j++)
            sums->sac[i][j] += base.lr[16][j] != other.lr[16][j];
    }
    memcpy(flipped, key, sizeof flipped);
    flipped[keyflip] ^= 1;
    encrypt(e, block, flipped, &other);
    adddifferences(&base, &other, sums->keybits);
    sums->samples++;
    if (!full)
        return;

    gl64array back;
    desrun(e, base.lr[16], key, back, 1, 16, nullptr);
    sums->roundtrips += memcmp(back, block, sizeof back) == 0;

    // E(a) xor E(b) xor E(c) against E(a xor b xor c), a the sample's block.
    gl64array b, c, abc, eb, ec, eabc;
    tobits(splitmixnext(random), b);
    tobits(splitmixnext(random), c);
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

void samplesmeasure(destables *e, unsigned long long seed, long long first, long long count,
                    int full, samplesums *sums)
{
    for (long long i = first; i < first + count; i++) {
        splitmix random;
        samplestart(&random, seed, i);
        measureone(e, &random, full, sums);
    }
}

int roundtripwitness(destables *e, int *block, int *key, int *encrypted, int *back)
{
    splitmix random;
    samplestart(&random, 0, 0);
    for (int i = 0; i <= 64; i++) {
        if (i == 0) {
            tobits(0x0123456789ABCDEFULL, block);
            tobits(0x133457799BBCDFF1ULL, key);
        } else {
            tobits(splitmixnext(&random), block);
            tobits(splitmixnext(&random), key);
        }
        desrun(e, block, key, encrypted, 0, 16, nullptr);
        desrun(e, encrypted, key, back, 1, 16, nullptr);
        if (memcmp(back, block, 64 * sizeof(int)) != 0)
            return 1;
    }
    return 0;
}
