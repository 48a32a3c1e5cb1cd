// The block transform in both directions: IP, sixteen rounds, the exchange of the
// halves and inverse IP, with all sixteen round keys made before the first round.
#include <string.h>

#include "tablefile.h"

// Read desinp.dat: IP, 64 positions within 1..64; inverse IP, the same.
static void desload(gl64array ip, gl64array ipm)
{
    glfile f;
    glbegin(&f, "desinp.dat");
    gltable(&f, "IP", 64, 1, 64, ip);
    gltable(&f, "inverse IP", 64, 1, 64, ipm);
    glend(&f);
}

// The transform, showing each step to `obs` when there is one; `decrypt` stores round
// key n in column 15 - n, so that the rounds apply the keys in reverse order.
static void transform(const int *inpt, const int *key, int *jotput, int decrypt, int *desflg,
                      gl64array ip, gl64array ipm, int *ksflg, gl56array ipc1, gl48array ipc2,
                      gl56array glicd, int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is,
                      gl4_16array ibin, const desobserver *obs)
{
    int kns[16][48];  // the round keys, kns[c] being the one that round c uses
    int itmp[64];
    if (*desflg) {
        *desflg = 0;
        desload(ip, ipm);
    }
    // The sixteen round keys, always made in increasing order.
    for (int n = 0; n < 16; n++) {
        int *kn = kns[decrypt ? 15 - n : n];
        ks(key, n, kn, ksflg, ipc1, ipc2, glicd);
        if (obs != nullptr && obs->keyround != nullptr)
            obs->keyround(obs->context, n, glicd, kn);
    }
    // IP: the initial permutation. Only an element's low bit counts in the sums modulo 2,
    // so taking it here keeps every later value a bit.
    for (int j = 0; j < 64; j++)
        itmp[j] = inpt[ip[j] - 1] & 1;
    if (obs != nullptr && obs->initial != nullptr)
        obs->initial(obs->context, itmp);
    // Sixteen rounds: L becomes L xor f(R, K) and the two halves change roles, so that the
    // new L is the old R and the new R is L xor f(R, K). L is itmp[0..31] and R
    // itmp[32..63] again after an even number of rounds.
    int *l = itmp, *r = itmp + 32;
    for (int i = 0; i < 16; i++) {
        int f[32], oldl[32];
        cyfun(r, kns[i], f, cyflg, iet, ipp, is, ibin);
        if (obs != nullptr)
            memcpy(oldl, l, sizeof oldl);
        for (int j = 0; j < 32; j++)
            l[j] ^= f[j];
        int *t = l;
        l = r;
        r = t;
        if (obs != nullptr && obs->round != nullptr)
            obs->round(obs->context, i, oldl, l, kns[i], f, l, r);
    }
    // Exchange the halves, so that the preoutput is R16 L16, and apply inverse IP to it:
    // position p of the preoutput is position p xor 32 of the register L16 R16.
    for (int j = 0; j < 64; j++)
        jotput[j] = itmp[(ipm[j] - 1) ^ 32];
    if (obs != nullptr && obs->final != nullptr) {
        int preoutput[64];
        memcpy(preoutput, r, 32 * sizeof(int));
        memcpy(preoutput + 32, l, 32 * sizeof(int));
        obs->final(obs->context, preoutput, jotput);
    }
}

// Encrypt: IP, sixteen rounds, the halves exchanged, inverse IP.
void des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
         int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
         gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    transform(inpt, key, jotput, 0, desflg, ip, ipm, ksflg, ipc1, ipc2, glicd, cyflg, iet, ipp, is,
              ibin, nullptr);
}

// Decrypt: the same with the round keys in reverse order.
void d_des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
           int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
           gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    transform(inpt, key, jotput, 1, desflg, ip, ipm, ksflg, ipc1, ipc2, glicd, cyflg, iet, ipp, is,
              ibin, nullptr);
}

// Encrypt or decrypt, showing each step to an observer.
void dessteps(const int *inpt, const int *key, int *jotput, int decrypt, int *desflg, gl64array ip,
              gl64array ipm, int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd,
              int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin,
              const desobserver *obs)
{
    transform(inpt, key, jotput, decrypt, desflg, ip, ipm, ksflg, ipc1, ipc2, glicd, cyflg, iet,
              ipp, is, ibin, obs);
}
