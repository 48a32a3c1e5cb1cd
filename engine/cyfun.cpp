// The cipher function f of one round: E, the round key, the S-boxes, P.
#include "des.h"

// E with the round key for S-box b: the six bits E(R) + K mod 2 that enter it.
static inline void cyexpandbox(const int *ir, const int *k, const gl48array iet, int b, int *ie6)
{
    permute(ir, iet + 6 * b, 6, ie6);
    for (int t = 0; t < 6; t++)
        ie6[t] = (ie6[t] ^ k[6 * b + t]) & 1;
}

// E with the round key: E(R) + K mod 2, 48 bits.
void cyexpand(const int *ir, const int *k, const gl48array iet, int *ie)
{
    for (int b = 0; b < 8; b++)
        cyexpandbox(ir, k, iet, b, ie + 6 * b);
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
void cyperm(const int *sout, const gl32array ipp, int *iout) { permute(sout, ipp, 32, iout); }

// f(R, K): E with the round key, S1 to S8, P.
void cyround(const int *ir, const int *k, int *iout, const gl48array iet, const gl32array ipp,
             const gl16_4_8array is, const gl4_16array ibin)
{
    // Box by box, so that the six bits of each stay at hand.
    int sout[32];
    for (int b = 0; b < 8; b++) {
        int ie6[6], row, column;
        cyexpandbox(ir, k, iet, b, ie6);
        cysbox(ie6, b, is, ibin, &row, &column, sout + 4 * b);
    }
    cyperm(sout, ipp, iout);
}
