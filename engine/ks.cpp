// The key schedule: one 48-bit round key per call, rounds 0 to 15 in order.
#include "des.h"

// The left shifts of C and D in round n: 1 or 2.
int ksshifts(int n)
{
    // The standard's table of left shifts for rounds 1 to 16.
    static const int shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
    return n >= 0 && n < 16 ? shifts[n] : 2;
}

// PC-1: select C and D from the 64-bit key, the parity bits left out.
void kspc1(const int *key, const gl56array ipc1, gl56array cd)
{
    permute(key, ipc1, 56, cd);
    lowbits(cd, 56);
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

// One round of the key schedule: PC-1 at round 0, the shifts of C and D, PC-2.
void ksround(const int *key, int n, int *kn, const gl56array ipc1, const gl48array ipc2,
             gl56array glicd)
{
    if (n == 0)
        kspc1(key, ipc1, glicd);
    ksrotate(glicd, ksshifts(n) == 2);
    // PC-2: select the 48-bit round key from C and D.
    permute(glicd, ipc2, 48, kn);
}

// All round keys of a run, and C and D after each round's shifts when asked.
void roundkeys(const destables *t, const int *key, int rounds, int kn[16][48], int cd[17][56])
{
    gl56array glicd;
    if (rounds > 16)
        rounds = 16;
    for (int n = 0; n < rounds; n++) {
        ksround(key, n, kn[n], t->pc1, t->pc2, glicd);
        if (cd != nullptr) {
            if (n == 0)
                kspc1(key, t->pc1, cd[0]);
            for (int j = 0; j < 56; j++)
                cd[n + 1][j] = glicd[j];
        }
    }
}
