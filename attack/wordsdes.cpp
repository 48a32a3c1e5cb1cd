// DES on machine words from the loaded tables.
#include "wordsdes.h"

void wordsmake(const cipherview *v, int rounds, wordsdes *w)
{
    w->rounds = rounds;
    expandbytes(v, w->expand);
    for (int b = 0; b < 8; b++) {
        for (int x = 0; x < 64; x++) {
            w->sboxp[b][x] = v->pout[b][v->sbox[b][x]];
            w->sboxe[b][x] = wordsexpand(w, w->sboxp[b][x]);
        }
        w->outputs[b] = wordsexpand(w, v->pout[b][15]);
    }
    for (int k = 0; k < 64; k++)
        for (int n = 0; n < 16; n++) {
            uint64_t word = 0;
            for (int j = 0; j < 48; j++)
                if (v->keybit[n][j] == k)
                    word |= uint64_t{1} << (47 - j);
            w->keyword[k][n] = word;
        }
}

void wordskeys(const wordsdes *w, uint64_t key, uint64_t *roundkeys)
{
    for (int n = 0; n < w->rounds; n++)
        roundkeys[n] = 0;
    for (int k = 0; k < 64; k++)
        if ((key >> (63 - k)) & 1)
            for (int n = 0; n < w->rounds; n++)
                roundkeys[n] ^= w->keyword[k][n];
}

void wordsrun(const wordsdes *w, uint32_t l0, uint32_t r0, const uint64_t *roundkeys, uint32_t *l,
              uint32_t *r)
{
    uint32_t left = l0, right = r0;
    for (int i = 0; i < w->rounds; i++) {
        uint64_t x = wordsexpand(w, right) ^ roundkeys[i];
        uint32_t f = 0;
        for (int b = 0; b < 8; b++)
            f ^= w->sboxp[b][(x >> (42 - 6 * b)) & 63];
        uint32_t next = left ^ f;
        left = right;
        right = next;
    }
    *l = left;
    *r = right;
}

wordstext wordstextof(const cipherview *v, const wordsdes *w, uint64_t plain, uint64_t cipher)
{
    wordstext t;
    registerof(v, plain, &t.l0, &t.r0);
    lastroundof(v, cipher, &t.l, &t.r);
    t.el0 = wordsexpand(w, t.l0);
    t.er0 = wordsexpand(w, t.r0);
    t.el = wordsexpand(w, t.l);
    t.er = wordsexpand(w, t.r);
    return t;
}

void permmake(const int *t, blockperm *p)
{
    for (int place = 0; place < 8; place++)
        for (int byte = 0; byte < 256; byte++) {
            uint64_t out = 0;
            for (int j = 0; j < 64; j++) {
                int from = t[j] - 1;
                if (from / 8 == place && ((byte >> (7 - from % 8)) & 1))
                    out |= uint64_t{1} << (63 - j);
            }
            p->byplace[place][byte] = out;
        }
}
