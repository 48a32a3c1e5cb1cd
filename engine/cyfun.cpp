// The cipher function f of one round.
#include "cipherfunction.h"
#include "tablefile.h"

// Read cyfuni.dat: E, 48 positions within 1..32; P, 32 within 1..32; S1 to S8, each
// 4 rows of 16 values within 0..15; the bit patterns of 0 to 15.
static void cyload(gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    static const char *const sboxname[8] = {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
    glfile f;
    glbegin(&f, "cyfuni.dat");
    gltable(&f, "E", 48, 1, 32, iet);
    gltable(&f, "P", 32, 1, 32, ipp);
    for (int b = 0; b < 8; b++) {
        int box[64];
        gltable(&f, sboxname[b], 64, 0, 15, box);
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 16; c++)
                is[c][r][b] = box[16 * r + c];
    }
    glbits(&f, ibin);
    glend(&f);
}

void cytables(int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    if (!*cyflg)
        return;
    *cyflg = 0;
    cyload(iet, ipp, is, ibin);
}

void cysbox(const int *ir, const int *k, int *itmp, const gl48array iet, gl16_4_8array is,
            gl4_16array ibin)
{
    for (int b = 0; b < 8; b++) {
        // E and the round key: bit t of group b is R's bit at E's position plus the
        // key's bit modulo 2.
        const int *e = iet + 6 * b;
        const int *kb = k + 6 * b;
        int b0 = ir[e[0] - 1] ^ kb[0], b1 = ir[e[1] - 1] ^ kb[1], b2 = ir[e[2] - 1] ^ kb[2];
        int b3 = ir[e[3] - 1] ^ kb[3], b4 = ir[e[4] - 1] ^ kb[4], b5 = ir[e[5] - 1] ^ kb[5];
        // The outer two bits choose the row, the inner four the column; the masks keep
        // the indexes within the box whatever the input holds.
        int row = (b0 * 2 + b5) & 3;
        int column = (b1 * 8 + b2 * 4 + b3 * 2 + b4) & 15;
        int v = is[column][row][b];
        for (int t = 0; t < 4; t++)
            itmp[4 * b + t] = ibin[t][v];
    }
}

void cyfun(const int *ir, const int *k, int *iout, int *cyflg, gl48array iet, gl32array ipp,
           gl16_4_8array is, gl4_16array ibin)
{
    int itmp[32];
    cytables(cyflg, iet, ipp, is, ibin);
    // Only an element's low bit counts in the sums modulo 2.
    int r[32], kk[48];
    for (int j = 0; j < 32; j++)
        r[j] = ir[j] & 1;
    for (int j = 0; j < 48; j++)
        kk[j] = k[j] & 1;
    cysbox(r, kk, itmp, iet, is, ibin);
    // P: permute the 32 S-box output bits.
    for (int j = 0; j < 32; j++)
        iout[j] = itmp[ipp[j] - 1];
}
