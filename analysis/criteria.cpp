// The difference and linear figures of one S-box, and the design criteria S-3 to S-7.
#include "criteria.h"

#include "bits.h"
#include "sboxes.h"
#include "structure.h"

const char *const criterionnames[criterioncount] = {"S-3", "S-4", "S-5", "S-6", "S-7"};

// S-3: within each row (the outer bits fixed), no two columns give the same output.
static void checkrows(const int *s, criterioncheck *c)
{
    for (int x = 0; x < 64; x++)
        for (int y = x + 1; y < 64; y++)
            if ((x & 0x21) == (y & 0x21) && s[x] == s[y]) {
                *c = {0, x, y, 0};
                return;
            }
    *c = {1, 0, 0, 0};
}

// The first pair x < y = x xor d, for d among `differences`, whose outputs differ in fewer
// than `atleast` bits.
static void checkdifferences(const int *s, const int *differences, int nd, int atleast,
                             criterioncheck *c)
{
    for (int x = 0; x < 64; x++)
        for (int i = 0; i < nd; i++) {
            int y = x ^ differences[i];
            if (y > x && popcount64(static_cast<uint64_t>(s[x] ^ s[y])) < atleast) {
                *c = {0, x, y, 0};
                return;
            }
        }
    *c = {1, 0, 0, 0};
}

void sboxexamine(const int *s, sboxfacts *f)
{
    int ddt[64][16], lat[64][16];
    sboxddt(s, ddt);
    sboxlat(s, lat);
    f->ddtmax = f->ddtzeros = f->latmax = 0;
    criterioncheck *pairs = &f->criteria[criterionpairs];
    *pairs = {1, 0, 0, 0};
    for (int dx = 1; dx < 64; dx++)
        for (int dy = 0; dy < 16; dy++) {
            if (ddt[dx][dy] > f->ddtmax)
                f->ddtmax = ddt[dx][dy];
            f->ddtzeros += ddt[dx][dy] == 0;
            // Each pair counts twice in the table, once from each of its inputs.
            if (ddt[dx][dy] > 16 && pairs->holds)
                *pairs = {0, dx, dy, ddt[dx][dy] / 2};
        }
    for (int a = 1; a < 64; a++)
        for (int b = 1; b < 16; b++) {
            int bias = lat[a][b] > 32 ? lat[a][b] - 32 : 32 - lat[a][b];
            if (bias > f->latmax)
                f->latmax = bias;
        }
    f->affine = sboxaffine(s);

    static const int one[6] = {32, 16, 8, 4, 2, 1}, middle[1] = {12}, first[4] = {48, 52, 56, 60};
    checkrows(s, &f->criteria[criterionrows]);
    checkdifferences(s, one, 6, 2, &f->criteria[criterionone]);
    checkdifferences(s, middle, 1, 2, &f->criteria[criterionmiddle]);
    checkdifferences(s, first, 4, 1, &f->criteria[criterionfirst]);
}
