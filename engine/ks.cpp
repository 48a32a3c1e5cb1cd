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

// Rotate a 28-bit register (C or D) left by `shifts` positions (1 or 2).
static void ksrotate(int *half, int shifts)
{
    const int first[2] = {half[0], half[1]};
    for (int j = 0; j < 28 - shifts; j++)
        half[j] = half[j + shifts];
    for (int s = 0; s < shifts; s++)
        half[28 - shifts + s] = first[s];
}

void ks(const int *key, int n, int *kn, int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd)
{
    if (*ksflg) {
        *ksflg = 0;
        ksload(ipc1, ipc2);
    }
    // PC-1: select C and D from the key, dropping the eight parity bits. Only an
    // element's low bit counts, so the register and the round keys hold bits.
    if (n == 0)
        for (int j = 0; j < 56; j++)
            glicd[j] = key[ipc1[j] - 1] & 1;
    // Left shifts: one position in rounds 0, 1, 8 and 15, two in the others.
    int shifts = (n == 0 || n == 1 || n == 8 || n == 15) ? 1 : 2;
    ksrotate(glicd, shifts);       // C
    ksrotate(glicd + 28, shifts);  // D
    // PC-2: select the 48-bit round key from C and D.
    for (int j = 0; j < 48; j++)
        kn[j] = glicd[ipc2[j] - 1];
}
