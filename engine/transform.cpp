// The block transform in both directions: IP, sixteen rounds, the exchange of the
// halves and inverse IP, with all sixteen round keys made before the first round.
#include "cipherfunction.h"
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

// One round with round key kn on the halves L and R, which hold bits: L becomes
// L xor f(R, K). The caller then exchanges the roles of the two halves, so that the
// new L is the old R and the new R is L xor f(R, K).
static void desround(int *l, const int *r, const int *kn, int *cyflg, gl48array iet, gl32array ipp,
                     gl16_4_8array is, gl4_16array ibin)
{
    int sout[32];
    cytables(cyflg, iet, ipp, is, ibin);
    cysbox(r, kn, sout, iet, is, ibin);
    // P, and L plus f(R, K) modulo 2: for bits, the exclusive or.
    for (int j = 0; j < 32; j++)
        l[j] ^= sout[ipp[j] - 1];
}

// The transform; `reverse` stores round key n in column 15 - n, so that the rounds
// apply the keys in reverse order and decrypt.
static void transform(const int *inpt, const int *key, int *jotput, int reverse, int *desflg,
                      gl64array ip, gl64array ipm, int *ksflg, gl56array ipc1, gl48array ipc2,
                      gl56array glicd, int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is,
                      gl4_16array ibin)
{
    int kns[16][48];  // the round keys, kns[c] being the one that round c uses
    int itmp[64];
    if (*desflg) {
        *desflg = 0;
        desload(ip, ipm);
    }
    // The sixteen round keys, always made in increasing order.
    for (int n = 0; n < 16; n++)
        ks(key, n, kns[reverse ? 15 - n : n], ksflg, ipc1, ipc2, glicd);
    // IP: the initial permutation. Only an element's low bit counts in the sums modulo 2,
    // so taking it here keeps every later value a bit.
    for (int j = 0; j < 64; j++)
        itmp[j] = inpt[ip[j] - 1] & 1;
    // Sixteen rounds; L is itmp[0..31] and R itmp[32..63] again after an even number of them.
    int *l = itmp, *r = itmp + 32;
    for (int i = 0; i < 16; i++) {
        desround(l, r, kns[i], cyflg, iet, ipp, is, ibin);
        int *t = l;
        l = r;
        r = t;
    }
    // Exchange the halves, so that the preoutput is R16 L16, and apply inverse IP to it:
    // position p of the preoutput is position p xor 32 of the register L16 R16.
    for (int j = 0; j < 64; j++)
        jotput[j] = itmp[(ipm[j] - 1) ^ 32];
}

void des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
         int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
         gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    transform(inpt, key, jotput, 0, desflg, ip, ipm, ksflg, ipc1, ipc2, glicd, cyflg, iet, ipp, is,
              ibin);
}

void d_des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
           int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
           gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    transform(inpt, key, jotput, 1, desflg, ip, ipm, ksflg, ipc1, ipc2, glicd, cyflg, iet, ipp, is,
              ibin);
}
