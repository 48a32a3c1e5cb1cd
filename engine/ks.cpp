// The key schedule: one 48-bit round key per call, rounds 0 to 15 in order.
#include "tablefile.h"

// Read ksinpu.dat: PC-1, 56 positions within 1..64; PC-2, 48 positions within 1..56.
static void ksload(gl56array ipc1, gl48array ipc2)
{
    glfile f;
    glbegin(&f, "ksinpu.dat");
    gltable(&f, "PC-1", 56, 1, 64, ipc1);
    gltable(&f, "PC-2", 48, 1, 56, ipc2);
    glend(&f);
}

// The left shifts of C and D in round n: 1 or 2.
int ksshifts(int n)
{
    // The standard's table of left shifts for rounds 1 to 16.
    static const int shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
    return n >= 0 && n < 16 ? shifts[n] : 2;
}

// PC-1: select C and D from the 64-bit key.
void kspc1(const int *key, const gl56array ipc1, gl56array cd)
{
    // Only an element's low bit counts, so the register and the round keys hold bits.
    for (int j = 0; j < 56; j++)
        cd[j] = key[ipc1[j] - 1] & 1;
}

// Rotate the 28-bit registers C and D left by one position each, or by two.
static void ksrotate(gl56array cd, int two)
{
    for (int *half = cd; half < cd + 56; half += 28) {
        if (two) {
            int first = half[0], second = half[1];
            for (int j = 0; j < 26; j++)
                half[j] = half[j + 2];
            half[26] = first;
            half[27] = second;
        } else {
            int first = half[0];
            for (int j = 0; j < 27; j++)
                half[j] = half[j + 1];
            half[27] = first;
        }
    }
}

// The round key of round n: PC-1 at round 0, the shifts of C and D, PC-2.
void ks(const int *key, int n, int *kn, int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd)
{
    if (*ksflg) {
        *ksflg = 0;
        ksload(ipc1, ipc2);
    }
    if (n == 0)
        kspc1(key, ipc1, glicd);
    ksrotate(glicd, ksshifts(n) == 2);
    // PC-2: select the 48-bit round key from C and D.
    for (int j = 0; j < 48; j++)
        kn[j] = glicd[ipc2[j] - 1];
}
