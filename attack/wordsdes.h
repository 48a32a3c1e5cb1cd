// DES of 1 to 16 rounds on machine words, made from the loaded tables, for the
// attacker's key search: each S-box with P and E combined into one table of 48-bit
// words (what S-box b's output becomes in the next round's E), the round keys as 48-bit
// words that each key bit changes by a fixed word, so that keys taken in Gray-code order
// cost a few exclusive-ors each. Every key it accepts is checked again on the whole
// block here, and by the engine by its caller.
#ifndef DES_ATTACK_WORDSDES_H
#define DES_ATTACK_WORDSDES_H

#include <cstdint>

#include "view.h"

struct wordsdes {
    int rounds;
    uint64_t sboxe[8][64];     // E(P(S-box b's output for input x)), 48 bits
    uint32_t sboxp[8][64];     // P(S-box b's output for input x), 32 bits
    uint64_t expand[4][256];   // E of each byte of a half, by the byte's place
    uint64_t keyword[64][16];  // the bits of round key n that key bit k (0 the top) gives
    uint64_t outputs[8];       // the bits of E(f) that S-box b's output gives
};

// A permutation of the 64 bits of a block as eight tables of the bytes' images.
struct blockperm {
    uint64_t byplace[8][256];
};

// The tables of the 1-based permutation table t (output bit j is input bit t[j]).
void permmake(const int *t, blockperm *p);

// The block x permuted.
inline uint64_t permuted(const blockperm *p, uint64_t x)
{
    uint64_t out = 0;
    for (int place = 0; place < 8; place++)
        out ^= p->byplace[place][(x >> (56 - 8 * place)) & 255];
    return out;
}

// The words of the view's tables for `rounds` rounds.
void wordsmake(const cipherview *v, int rounds, wordsdes *w);

// E of a half, 48 bits.
inline uint64_t wordsexpand(const wordsdes *w, uint32_t r)
{
    return w->expand[0][r >> 24] ^ w->expand[1][(r >> 16) & 255] ^ w->expand[2][(r >> 8) & 255] ^
           w->expand[3][r & 255];
}

// The round keys K1 to K<rounds> of a 64-bit key, 48-bit words.
void wordskeys(const wordsdes *w, uint64_t key, uint64_t *roundkeys);

// The halves L R after the last round from L0 R0 under the round keys.
void wordsrun(const wordsdes *w, uint32_t l0, uint32_t r0, const uint64_t *roundkeys, uint32_t *l,
              uint32_t *r);

// One known text as the key search tests it: L0 R0 after IP, and L R after the last
// round (E of L too, for the test of round N - 1).
struct wordstext {
    uint32_t l0, r0, l, r;
    uint64_t el0, er0, el, er;
};

// The text plain -> cipher through the view's IP and inverse IP.
wordstext wordstextof(const cipherview *v, const wordsdes *w, uint64_t plain, uint64_t cipher);

// Whether the round keys may map the text: rounds 1 to N - 2 on expanded halves, then
// round N - 1 S-box by S-box against L after the last round, which is R(N-1) (one
// round: round 1 against R after it); most wrong keys fail at its first S-box. Passing
// it, a key still has to map the text whole.
inline int wordsmaymap(const wordsdes *w, const wordstext *t, const uint64_t *k)
{
    uint64_t el = t->el0, er = t->er0;
    int n = w->rounds;
    if (n == 1) {
        uint64_t x = er ^ k[0], want = el ^ t->er;
        for (int b = 0; b < 8; b++)
            if (((w->sboxe[b][(x >> (42 - 6 * b)) & 63] ^ want) & w->outputs[b]) != 0)
                return 0;
        return 1;
    }
    for (int i = 0; i < n - 2; i++) {
        uint64_t x = er ^ k[i];
        uint64_t f = w->sboxe[0][x >> 42] ^ w->sboxe[1][(x >> 36) & 63] ^
                     w->sboxe[2][(x >> 30) & 63] ^ w->sboxe[3][(x >> 24) & 63] ^
                     w->sboxe[4][(x >> 18) & 63] ^ w->sboxe[5][(x >> 12) & 63] ^
                     w->sboxe[6][(x >> 6) & 63] ^ w->sboxe[7][x & 63];
        uint64_t next = el ^ f;
        el = er;
        er = next;
    }
    // E(R(N-1)) = E(L(N-2)) + E(f(N-1)) must be E(L(N)): S-box by S-box.
    uint64_t x = er ^ k[n - 2], want = el ^ t->el;
    for (int b = 0; b < 8; b++)
        if (((w->sboxe[b][(x >> (42 - 6 * b)) & 63] ^ want) & w->outputs[b]) != 0)
            return 0;
    return 1;
}

// The same for four keys at once (their round keys k[0] to k[3]), so that the four
// walks through the rounds overlap in the processor: bit j set when key j may map it.
inline unsigned wordsmaymap4(const wordsdes *w, const wordstext *t, const uint64_t (*k)[16])
{
    uint64_t el[4], er[4];
    for (int j = 0; j < 4; j++) {
        el[j] = t->el0;
        er[j] = t->er0;
    }
    int n = w->rounds;
    if (n == 1) {
        unsigned pass = 0;
        for (int j = 0; j < 4; j++)
            pass |= static_cast<unsigned>(wordsmaymap(w, t, k[j])) << j;
        return pass;
    }
    for (int i = 0; i < n - 2; i++)
        for (int j = 0; j < 4; j++) {
            uint64_t x = er[j] ^ k[j][i];
            uint64_t f = w->sboxe[0][x >> 42] ^ w->sboxe[1][(x >> 36) & 63] ^
                         w->sboxe[2][(x >> 30) & 63] ^ w->sboxe[3][(x >> 24) & 63] ^
                         w->sboxe[4][(x >> 18) & 63] ^ w->sboxe[5][(x >> 12) & 63] ^
                         w->sboxe[6][(x >> 6) & 63] ^ w->sboxe[7][x & 63];
            uint64_t next = el[j] ^ f;
            el[j] = er[j];
            er[j] = next;
        }
    unsigned pass = 0;
    for (int j = 0; j < 4; j++) {
        uint64_t x = er[j] ^ k[j][n - 2], want = el[j] ^ t->el;
        int ok = 1;
        for (int b = 0; b < 8 && ok; b++)
            ok = ((w->sboxe[b][(x >> (42 - 6 * b)) & 63] ^ want) & w->outputs[b]) == 0;
        pass |= static_cast<unsigned>(ok) << j;
    }
    return pass;
}

#endif
