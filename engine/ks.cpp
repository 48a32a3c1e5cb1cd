// The key schedule: one 48-bit round key per call, rounds 0 to 15 in order.
#include "des.h"

// Read ksinpu.dat: PC-1 (56 positions in the 64-bit key), then PC-2 (48 positions in C and D).
static void ksload(gl56array ipc1, gl48array ipc2)
{
    FILE *infile;
    glopen(&infile, "ksinpu.dat");
    gltable(infile, "ksinpu.dat", 1, "PC-1", 56, 1, 64, ipc1);
    gltable(infile, "ksinpu.dat", 57, "PC-2", 48, 1, 56, ipc2);
    std::fclose(infile);
}

// Rotate C (bits 0..27) and D (bits 28..55) left by one position each.
static void ksrotate(gl56array glicd)
{
    int c0 = glicd[0], d0 = glicd[28];
    for (int j = 0; j < 27; j++) {
        glicd[j] = glicd[j + 1];
        glicd[j + 28] = glicd[j + 29];
    }
    glicd[27] = c0;
    glicd[55] = d0;
}

void ks(const int *key, int n, int *kn, int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd)
{
    if (*ksflg) {
        *ksflg = 0;
        ksload(ipc1, ipc2);
    }
    // PC-1: select C and D from the key, dropping the eight parity bits.
    if (n == 0)
        for (int j = 0; j < 56; j++)
            glicd[j] = key[ipc1[j] - 1];
    // Left shifts: one position in rounds 0, 1, 8 and 15, two in the others.
    int shifts = (n == 0 || n == 1 || n == 8 || n == 15) ? 1 : 2;
    for (int s = 0; s < shifts; s++)
        ksrotate(glicd);
    // PC-2: select the 48-bit round key from C and D.
    for (int j = 0; j < 48; j++)
        kn[j] = glicd[ipc2[j] - 1];
}
