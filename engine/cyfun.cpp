// The cipher function f of one round.
#include "des.h"

static const char *const sboxname[8] = {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};

// Read cyfuni.dat: E, P, the S-boxes S1..S8 row by row, then the 4-bit patterns.
static void cyload(gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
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

void cyfun(const int *ir, const int *k, int *iout, int *cyflg, gl48array iet, gl32array ipp,
           gl16_4_8array is, gl4_16array ibin)
{
    int ie[48];
    int itmp[32];
    if (*cyflg) {
        *cyflg = 0;
        cyload(iet, ipp, is, ibin);
    }
    // E: expand R to 48 bits and add the round key modulo 2.
    for (int j = 0; j < 48; j++)
        ie[j] = ((ir[iet[j] - 1] + k[j]) % 2 + 2) % 2;
    // S1..S8: the outer two bits of each 6-bit group choose the row, the inner four the column.
    for (int b = 0; b < 8; b++) {
        int j = 6 * b;
        int row = 2 * ie[j] + ie[j + 5];
        int column = 8 * ie[j + 1] + 4 * ie[j + 2] + 2 * ie[j + 3] + ie[j + 4];
        int v = is[column][row][b];
        for (int t = 0; t < 4; t++)
            itmp[4 * b + t] = ibin[t][v];
    }
    // P: permute the 32 S-box output bits.
    for (int j = 0; j < 32; j++)
        iout[j] = itmp[ipp[j] - 1];
}
