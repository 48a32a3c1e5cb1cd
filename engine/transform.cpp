// The block transform in both directions: IP, sixteen rounds, the exchange of the
// halves and inverse IP, with all sixteen round keys made before the first round.
#include <cstdlib>

#include "des.h"

// Read desinp.dat: IP, then inverse IP (64 positions each).
static void desload(gl64array ip, gl64array ipm)
{
    FILE *infile;
    glopen(&infile, "desinp.dat");
    gltable(infile, "desinp.dat", 1, "IP", 64, 1, 64, ip);
    gltable(infile, "desinp.dat", 65, "inverse IP", 64, 1, 64, ipm);
    std::fclose(infile);
}

void desround(int *itmp, const int *kn, int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is,
              gl4_16array ibin)
{
    int titmp[32];
    int icf[32];
    for (int j = 0; j < 32; j++)
        titmp[j] = itmp[j + 32];
    cyfun(titmp, kn, icf, cyflg, iet, ipp, is, ibin);
    for (int j = 0; j < 32; j++) {
        int sum = icf[j] + itmp[j];
        itmp[j] = itmp[j + 32];
        itmp[j + 32] = std::abs(sum) % 2;
    }
}

// The transform; `reverse` stores round key n in column 15 - n, so that the rounds
// apply the keys in reverse order and decrypt.
static void transform(const int *inpt, const int *key, int *jotput, int reverse, int *desflg,
                      gl64array ip, gl64array ipm, int *ksflg, gl56array ipc1, gl48array ipc2,
                      gl56array glicd, int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is,
                      gl4_16array ibin)
{
    int kns[48][16];
    int tkns[48];
    int itmp[64];
    if (*desflg) {
        *desflg = 0;
        desload(ip, ipm);
    }
    // The sixteen round keys, always made in increasing order.
    for (int n = 0; n < 16; n++) {
        ks(key, n, tkns, ksflg, ipc1, ipc2, glicd);
        int column = reverse ? 15 - n : n;
        for (int j = 0; j < 48; j++)
            kns[j][column] = tkns[j];
    }
    // IP: the initial permutation.
    for (int j = 0; j < 64; j++)
        itmp[j] = inpt[ip[j] - 1];
    for (int i = 0; i < 16; i++) {
        for (int j = 0; j < 48; j++)
            tkns[j] = kns[j][i];
        desround(itmp, tkns, cyflg, iet, ipp, is, ibin);
    }
    // Exchange the halves: the register holds R16 L16.
    for (int j = 0; j < 32; j++) {
        int t = itmp[j];
        itmp[j] = itmp[j + 32];
        itmp[j + 32] = t;
    }
    // Inverse IP: the final permutation.
    for (int j = 0; j < 64; j++)
        jotput[j] = itmp[ipm[j] - 1];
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
