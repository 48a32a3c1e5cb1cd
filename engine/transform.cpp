// The block transform in both directions: IP, the rounds, the exchange of the halves
// and inverse IP, with all round keys made before the first round.
#include <string.h>

#include "rounds.h"

// The transform of `rounds` rounds (1 to 16), showing each step to `obs` when there is
// one; `decrypt` stores round key n in row rounds - 1 - n of kns, so that the rounds
// apply the keys in reverse order.
void desrounds(const int *inpt, const int *key, int *jotput, int decrypt, int rounds,
               const gl64array ip, const gl64array ipm, const gl56array ipc1, const gl48array ipc2,
               gl56array glicd, const gl48array iet, const gl32array ipp, const gl16_4_8array is,
               const gl4_16array ibin, const desobserver *obs)
{
    int kns[16][48];  // the round keys, kns[c] being the one that round c uses
    int itmp[64];
    // The round keys, always made in increasing order.
    for (int n = 0; n < rounds; n++) {
        int *kn = kns[decrypt ? rounds - 1 - n : n];
        ksround(key, n, kn, ipc1, ipc2, glicd);
        if (obs != nullptr && obs->keyround != nullptr)
            obs->keyround(obs->context, n, glicd, kn);
    }
    // IP: the initial permutation.
    permute(inpt, ip, 64, itmp);
    lowbits(itmp, 64);
    if (obs != nullptr && obs->initial != nullptr)
        obs->initial(obs->context, itmp);
    // The rounds: L becomes L xor f(R, K) and the two halves change roles, so that the
    // new L is the old R and the new R is L xor f(R, K).
    int *l = itmp, *r = itmp + 32;
    for (int i = 0; i < rounds; i++) {
        int f[32];
        cyround(r, kns[i], f, iet, ipp, is, ibin);
        for (int j = 0; j < 32; j++)
            l[j] ^= f[j];
        int *t = l;
        l = r;
        r = t;
        if (obs != nullptr && obs->round != nullptr)
            obs->round(obs->context, i, kns[i], f, l, r);
    }
    // Exchange the halves, so that the preoutput is R L, and apply inverse IP to it.
    int preoutput[64];
    memcpy(preoutput, r, 32 * sizeof(int));
    memcpy(preoutput + 32, l, 32 * sizeof(int));
    permute(preoutput, ipm, 64, jotput);
    if (obs != nullptr && obs->final != nullptr)
        obs->final(obs->context, preoutput, jotput);
}

// The transform with a table set, for any number of rounds from 1 to 16.
void desrun(const destables *t, const int *inpt, const int *key, int *jotput, int decrypt,
            int rounds, const desobserver *obs)
{
    if (rounds < 1)
        rounds = 1;
    if (rounds > 16)
        rounds = 16;
    gl56array cd;
    desrounds(inpt, key, jotput, decrypt != 0, rounds, t->ip, t->ipinverse, t->pc1, t->pc2, cd,
              t->expansion, t->p, t->sboxes, t->forms, obs);
}
