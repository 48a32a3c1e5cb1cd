// Weak and semi-weak keys as classes of key bits that must be equal.
#include "weakkeys.h"

void roundkeysources(const destables *e, int src[16][48])
{
    for (int n = 0; n < 16; n++)
        for (int j = 0; j < 48; j++)
            src[n][j] = -1;
    for (int b = 0; b < 64; b++) {
        gl64array key = {};
        key[b] = 1;
        int kn[16][48];
        roundkeys(e, key, 16, kn, nullptr);
        for (int n = 0; n < 16; n++)
            for (int j = 0; j < 48; j++)
                if (kn[n][j])
                    src[n][j] = b;
    }
}

// Classes of bits that must be equal: a union-find over at most 128 bits.
struct bitclasses {
    int parent[128];
};

// The class of bit x: the root of its tree, the path to it halved on the way.
static int classof(bitclasses *c, int x)
{
    while (c->parent[x] != x) {
        c->parent[x] = c->parent[c->parent[x]];
        x = c->parent[x];
    }
    return x;
}

// Join the classes of bits x and y into one.
static void join(bitclasses *c, int x, int y) { c->parent[classof(c, x)] = classof(c, y); }

// Number the classes of the used bits 0, 1, ...: index[x] for bit x (-1 when unused);
// returns their number.
static int numberclasses(bitclasses *c, const int *used, int nbits, int *index)
{
    int number[128], n = 0;
    for (int x = 0; x < nbits; x++)
        number[x] = -1;
    for (int x = 0; x < nbits; x++) {
        index[x] = -1;
        if (!used[x % 64])
            continue;
        int root = classof(c, x);
        if (number[root] < 0)
            number[root] = n++;
        index[x] = number[root];
    }
    return n;
}

// The classes that make the round keys of round n of the first key (bits 0 to 63)
// equal to those of round partner(n) of the second key (bits 64 to 127, or again 0 to
// 63 when `second` is 0).
static void joinrounds(bitclasses *c, const int src[16][48], int second, int reversed)
{
    for (int x = 0; x < 128; x++)
        c->parent[x] = x;
    for (int n = 0; n < 16; n++)
        for (int j = 0; j < 48; j++)
            join(c, src[n][j], (second ? 64 : 0) + src[reversed ? 15 - n : 0][j]);
}

// The key of 64 bits given as one int per bit, as a number; the key bits no round key
// uses are 0, or set for odd parity where such a bit ends its byte.
static unsigned long long keynumber(const int *bits, const int *used)
{
    unsigned long long k = 0;
    for (int byte = 0; byte < 8; byte++) {
        int ones = 0;
        for (int t = 0; t < 8; t++) {
            int b = 8 * byte + t, v = used[b] ? bits[b] : 0;
            if (t == 7 && !used[b])
                v = ones % 2 == 0;
            ones += v;
            k = k << 1 | static_cast<unsigned long long>(v);
        }
    }
    return k;
}

// The keys (or pairs of keys) that the classes allow, from the class values `mask`:
// bits[x] for the bits 0 to nbits - 1.
static void assign(const int *index, int nbits, unsigned long long mask, int *bits)
{
    for (int x = 0; x < nbits; x++)
        bits[x] = index[x] >= 0 ? static_cast<int>((mask >> index[x]) & 1) : 0;
}

// Sort n keys into increasing order.
static void sortkeys(unsigned long long *k, int n)
{
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && k[j - 1] > k[j]; j--) {
            unsigned long long t = k[j];
            k[j] = k[j - 1];
            k[j - 1] = t;
        }
}

void findweakkeys(const int src[16][48], weakkeys *w)
{
    w->nused = 0;
    for (int b = 0; b < 64; b++)
        w->used[b] = 0;
    for (int n = 0; n < 16; n++)
        for (int j = 0; j < 48; j++)
            w->used[src[n][j]] = 1;
    for (int b = 0; b < 64; b++)
        w->nused += w->used[b];

    bitclasses weak, self, pairs;
    int weakindex[64], selfindex[64], pairindex[128];
    joinrounds(&weak, src, 0, 0);
    joinrounds(&self, src, 0, 1);
    joinrounds(&pairs, src, 1, 1);
    w->weakbits = numberclasses(&weak, w->used, 64, weakindex);
    w->selfbits = numberclasses(&self, w->used, 64, selfindex);
    w->pairbits = numberclasses(&pairs, w->used, 128, pairindex);
    // Every weak key reads the same reversed, and every such key pairs with itself.
    w->weak = 1ULL << w->weakbits;
    w->palindromic = (1ULL << w->selfbits) - w->weak;
    w->pairs = ((1ULL << w->pairbits) - (1ULL << w->selfbits)) / 2;

    int bits[128];
    w->nweaklist = w->npairlist = w->npalindromiclist = 0;
    if (w->weak <= 64) {
        for (unsigned long long m = 0; m < w->weak; m++) {
            assign(weakindex, 64, m, bits);
            w->weaklist[w->nweaklist++] = keynumber(bits, w->used);
        }
        sortkeys(w->weaklist, w->nweaklist);
    }
    // Some keys read the same reversed but are not weak: then 2^selfbits is at most 128.
    if (w->palindromic > 0 && w->palindromic <= 64) {
        for (unsigned long long m = 0; m < 1ULL << w->selfbits; m++) {
            assign(selfindex, 64, m, bits);
            int isweak = 1;
            for (int n = 1; n < 16 && isweak; n++)
                for (int j = 0; j < 48; j++)
                    isweak = isweak && bits[src[n][j]] == bits[src[0][j]];
            if (!isweak)
                w->palindromiclist[w->npalindromiclist++] = keynumber(bits, w->used);
        }
        sortkeys(w->palindromiclist, w->npalindromiclist);
    }
    // Some pairs: then they are at least a quarter of the 2^pairbits solutions.
    if (w->pairs > 0 && w->pairs <= 64) {
        unsigned long long first[64];
        for (unsigned long long m = 0; m < 1ULL << w->pairbits; m++) {
            assign(pairindex, 128, m, bits);
            unsigned long long k = keynumber(bits, w->used), k2 = keynumber(bits + 64, w->used);
            if (k < k2)
                first[w->npairlist++] = k;
        }
        sortkeys(first, w->npairlist);
        // Each first key's partner: the solution that starts with it.
        for (int i = 0; i < w->npairlist; i++) {
            w->pairlist[i][0] = first[i];
            for (unsigned long long m = 0; m < 1ULL << w->pairbits; m++) {
                assign(pairindex, 128, m, bits);
                unsigned long long k = keynumber(bits, w->used), k2 = keynumber(bits + 64, w->used);
                if (k == first[i] && k2 != k)
                    w->pairlist[i][1] = k2;
            }
        }
    }
}

int keybitlist(const weakkeys *w, int used, int *bits)
{
    int n = 0;
    for (int b = 0; b < 64; b++)
        if ((w->used[b] != 0) == (used != 0))
            bits[n++] = b + 1;
    return n;
}

int classifykey(const int src[16][48], const int *key, int *partner)
{
    int used[64] = {}, weak = 1;
    for (int b = 0; b < 64; b++)
        partner[b] = -1;
    for (int n = 0; n < 16; n++)
        for (int j = 0; j < 48; j++) {
            used[src[n][j]] = 1;
            weak = weak && key[src[n][j]] == key[src[0][j]];
        }
    if (weak)
        return keyweak;
    // The partner's round key n is round key 15 - n of this key: each of its bits is
    // then fixed, and must be fixed the same way wherever it appears.
    for (int n = 0; n < 16; n++)
        for (int j = 0; j < 48; j++) {
            int b = src[n][j], v = key[src[15 - n][j]];
            if (partner[b] >= 0 && partner[b] != v)
                return keyordinary;
            partner[b] = v;
        }
    int same = 1;
    for (int b = 0; b < 64; b++)
        same = same && (!used[b] || partner[b] == key[b]);
    unsigned long long k = keynumber(partner, used);
    for (int b = 0; b < 64; b++)
        partner[b] = static_cast<int>((k >> (63 - b)) & 1);
    return same ? keypalindromic : keysemiweak;
}
