// The cipher function f of one round.
#include "des.h"

static const char *const sboxname[8] = {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};

void cytables(int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    if (!*cyflg)
        return;
    *cyflg = 0;
    FILE *infile;
    glopen(&infile, "cyfuni.dat");
    gltable(infile, "cyfuni.dat", 1, "E", 48, 1, 32, iet);
    gltable(infile, "cyfuni.dat", 49, "P", 32, 1, 32, ipp);
    int entry = 81;
    for (int b = 0; b < 8; b++)
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 16; c++, entry++)
                glread(infile, "cyfuni.dat", entry, sboxname[b], 16 * r + c + 1, 0, 15,
                       &is[c][r][b]);
    glbits(infile, "cyfuni.dat", 593, ibin);
    std::fclose(infile);
}

void cysbox(const int *ir, const int *k, int *itmp, const gl48array iet, gl16_4_8array is,
            gl4_16array ibin)
{
    for (int b = 0; b < 8; b++) {
        // E and the round key: the six bits of group b, each R's bit plus the key's
        // bit modulo 2 (the exclusive or of their low bits).
        const int j = 6 * b;
        int ie[6];
        for (int t = 0; t < 6; t++)
            ie[t] = (ir[iet[j + t] - 1] ^ k[j + t]) & 1;
        // The outer two bits choose the row, the inner four the column.
        int row = 2 * ie[0] + ie[5];
        int column = 8 * ie[1] + 4 * ie[2] + 2 * ie[3] + ie[4];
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
    cysbox(ir, k, itmp, iet, is, ibin);
    // P: permute the 32 S-box output bits.
    for (int j = 0; j < 32; j++)
        iout[j] = itmp[ipp[j] - 1];
}
