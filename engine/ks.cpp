// The key schedule: one 48-bit round key per call, rounds 0 to 15 in order.
#include "tablefile.h"

// Left shifts of C and D in rounds 0 to 15, as the standard's table prints them.
static const int ksshifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Read ksinpu.dat: PC-1 (56 positions in the 64-bit key), then PC-2 (48 positions in C and D).
static void ksload(gl56array ipc1, gl48array ipc2)
{
    glfile f;
    glbegin(&f, "ksinpu.dat");
    gltable(&f, "PC-1", 56, 1, 64, ipc1);
    gltable(&f, "PC-2", 48, 1, 56, ipc2);
    glend(&f);
}

// Rotate a 28-bit register (C or D) left by `shifts` positions (1 or 2).
static void ksrotate(int *half, int shifts)
{
    const int first[2] = {half[0], half[1]};
    for (int j = 0; j < 28 - shifts; j++)
        half[j] = half[j + shifts];
    for (int s = 0; s < shifts; s++)
        half[28 - shifts + s] = first[s];  // NOLINT: shifts is 1 or 2, from ksshifts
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
    // Left shifts; a round outside 0 to 15, which the transform never makes, shifts by two.
    int shifts = n >= 0 && n < 16 ? ksshifts[n] : 2;
    ksrotate(glicd, shifts);       // C
    ksrotate(glicd + 28, shifts);  // D
    // PC-2: select the 48-bit round key from C and D.
    for (int j = 0; j < 48; j++)
        kn[j] = glicd[ipc2[j] - 1];
}
