// One S-box as a function of six bits, and its difference distribution and linear
// approximation tables, as the loaded tables make them.
#ifndef DES_ANALYSIS_SBOXES_H
#define DES_ANALYSIS_SBOXES_H

#include "bits.h"
#include "des.h"

// The 4-bit output of S-box b (0 for S1 to 7 for S8) for the 6-bit input x, the first
// input bit the most significant, as the cipher function computes it: the entry in the
// row of the outer bits and the column of the inner bits, through its 4-bit form.
int sboxvalue(const gl16_4_8array is, const gl4_16array ibin, int b, int x);

// The eight S-boxes as value tables: sbox[b][x] = sboxvalue(is, ibin, b, x).
void sboxvalues(const gl16_4_8array is, const gl4_16array ibin, int sbox[8][64]);

// The difference distribution table of one S-box (s[x] for x = 0..63): ddt[dx][dy] is
// the number of inputs x with s[x] xor s[x xor dx] = dy (Biham and Shamir's pairs
// table; each row adds up to 64).
void sboxddt(const int *s, int ddt[64][16]);

// The linear approximation table of one S-box: lat[a][c] is the number of inputs x for
// which the input bits masked by a and the output bits masked by c have the same
// parity (Matsui's NS(a, c); 32 is no bias).
void sboxlat(const int *s, int lat[64][16]);

#endif
