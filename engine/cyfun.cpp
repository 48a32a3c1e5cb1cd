// The cipher function f of one round: E, the round key, the S-boxes, P.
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

// Read cyfuni.dat into the tables when *cyflg is set, clearing it.
static void cytables(int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    if (!*cyflg)
        return;
    *cyflg = 0;
    cyload(iet, ipp, is, ibin);
}

// E and the round key for S-box b: the six bits E(R) + K mod 2 that enter it.
void cyexpand(const int *ir, const int *k, const gl48array iet, int b, int *ie6)
{
    // The remainder of the sum by 2, in 0..1 whatever the elements hold: for bits,
    // the exclusive or.
    const int *e = iet + 6 * (b & 7), *kb = k + 6 * (b & 7);
    for (int t = 0; t < 6; t++)
        ie6[t] = (ir[e[t] - 1] ^ kb[t]) & 1;
}

// S-box b: the row, the column and the entry's 4-bit pattern for six input bits.
void cysbox(const int *ie6, int b, const gl16_4_8array is, const gl4_16array ibin, int *row,
            int *column, int *out4)
{
    // The outer two bits choose the row, the inner four the column; the masks keep the
    // indexes within the tables whatever the input holds.
    *row = (2 * ie6[0] + ie6[5]) & 3;
    *column = (8 * ie6[1] + 4 * ie6[2] + 2 * ie6[3] + ie6[4]) & 15;
    int v = is[*column][*row][b & 7];
    for (int t = 0; t < 4; t++)
        out4[t] = ibin[t][v];
}

// P: permute the 32 S-box output bits into f.
void cyperm(const int *sout, const gl32array ipp, int *iout)
{
    for (int j = 0; j < 32; j++)
        iout[j] = sout[ipp[j] - 1];
}

// f(R, K): E with the round key, S1 to S8, P; the tables read first if *cyflg asks.
void cyfun(const int *ir, const int *k, int *iout, int *cyflg, gl48array iet, gl32array ipp,
           gl16_4_8array is, gl4_16array ibin)
{
    cytables(cyflg, iet, ipp, is, ibin);
    int sout[32];
    for (int b = 0; b < 8; b++) {
        int ie6[6], row, column;
        cyexpand(ir, k, iet, b, ie6);
        cysbox(ie6, b, is, ibin, &row, &column, sout + 4 * b);
    }
    cyperm(sout, ipp, iout);
}
