// The structure the tables need for DES to be a cipher: permutations that are
// permutations, inverse IP the inverse of IP, S-box rows and 4-bit forms without
// collisions, S-boxes that are not affine.
#ifndef DES_ANALYSIS_STRUCTURE_H
#define DES_ANALYSIS_STRUCTURE_H

// Which of the values lo to hi (at most 64 of them) a table of n entries holds more
// than once, and which it never holds, each in increasing order.
struct valueuse {
    int twice[64], ntwice;
    int never[64], nnever;
};
void valuesused(const int *table, int n, int lo, int hi, valueuse *use);

// Whether a table of n entries, 1-based positions, is a permutation of 1 to n: 1 with
// its inverse, the same way, in inverse (when it is not null), or 0.
int permutationinverse(const int *table, int n, int *inverse);

// Whether inverse IP undoes IP: entry ip[i] of inverse IP must be i + 1 for every i,
// which makes IP a permutation and decryption invert encryption. 1, or 0 with the first
// position i (0 to 63) where it does not hold and the number of such positions.
int ipinverts(const int *ip, const int *ipm, int *first, int *nwrong);

// The 4-bit forms of a digit table (bin[t][v], bit t of value v) as numbers 0 to 15.
void formvalues(const int bin[4][16], int *form);

// The values of an S-box (s[x] for the 6-bit input x) are an affine function of its
// input: every output bit an XOR of input bits and a constant. 1 or 0.
int sboxaffine(const int *s);

// For an affine S-box: the constant (bit t of `constant` the constant of output bit t,
// bit 3 the first) and for output bit t (0 the first) the input bits (bit 5 the first
// input bit) whose XOR it adds: coefficients[t].
void affineform(const int *s, int *constant, int *coefficients);

#endif
