// The DES engine: bit vectors, the table files and the block transform (FIPS PUB 46-3).
//
// A bit vector is an array of int, one element per bit, each 0 or 1, element 0 the
// leftmost bit. The DES tables are read at run time from four plain-text table files
// in the working directory; a routine reads its file when its load flag is set and
// clears the flag as it reads. The engine keeps no state: every table, register and
// flag belongs to the caller and is passed by pointer.
#ifndef DES_ENGINE_DES_H
#define DES_ENGINE_DES_H

#include <stdio.h>

// Array types: vectors and one-dimensional tables of 32, 48, 56 and 64 bits.
typedef int gl32array[32];
typedef int gl48array[48];
typedef int gl56array[56];
typedef int gl64array[64];
// The eight S-boxes, indexed [column][row][box].
typedef int gl16_4_8array[16][4][8];
// A digit table: the 4-bit forms of 0 to 15, indexed [bit][value], bit 0 the most significant.
typedef int gl4_16array[4][16];

// ---- Table files (tablefile.cpp) ----

// Open a table file by bare name for reading; on failure print
// "File NAME can't be opened" and end the process with exit status 1.
void glopen(FILE **infile, const char *filename);

// Read hex.dat, the 4-bit forms of 0 to 15, into the digit table that turns typed
// hexadecimal digits into bits. A damaged file prints "File hex.dat is damaged: ..."
// and ends the process with exit status 1.
void hexload(gl4_16array hexinbin);

// ---- Key schedule (ks.cpp) ----

// Make the round key of round n (0 to 15, called in order): PC-1 into C and D at
// round 0, rotate C and D left, PC-2 selects the 48-bit round key into kn.
// Reads ksinpu.dat (PC-1, PC-2) when *ksflg is set.
void ks(const int *key, int n, int *kn, int *ksflg, gl56array ipc1, gl48array ipc2,
        gl56array glicd);

// The steps of the key schedule that a trace shows on their own:
// PC-1: select C and D (cd[0..27], cd[28..55]) from the key, dropping the parity bits.
void kspc1(const int *key, const gl56array ipc1, gl56array cd);
// The number of left shifts of C and D in round n (0 to 15): 1 or 2.
int ksshifts(int n);

// ---- Cipher function (cyfun.cpp) ----

// f(R, K): expand R with E, add the round key mod 2, substitute with S1..S8, permute with P.
// Reads cyfuni.dat (E, P, S-boxes, bit patterns) when *cyflg is set.
void cyfun(const int *ir, const int *k, int *iout, int *cyflg, gl48array iet, gl32array ipp,
           gl16_4_8array is, gl4_16array ibin);

// The steps of f, each computed here alone, with the tables in place:
// E and the round key for S-box b (0 for S1 to 7 for S8): the six bits ie6 of
// E(R) + K mod 2 that enter it (with an all-zero key, those of E(R)).
void cyexpand(const int *ir, const int *k, const gl48array iet, int b, int *ie6);
// S-box b on the 6 bits ie6: the row (outer bits), the column
// (inner bits) and the entry's 4-bit pattern out4.
void cysbox(const int *ie6, int b, const gl16_4_8array is, const gl4_16array ibin, int *row,
            int *column, int *out4);
// P: permute the 32 S-box output bits.
void cyperm(const int *sout, const gl32array ipp, int *iout);

// ---- Block transform (transform.cpp) ----

// Encrypt the 64-bit block inpt under key into jotput: IP, sixteen rounds, exchange of
// the halves, inverse IP. Reads desinp.dat (IP, inverse IP) when *desflg is set.
void des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
         int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
         gl32array ipp, gl16_4_8array is, gl4_16array ibin);

// Decrypt: the same transform with the sixteen round keys applied in reverse order.
void d_des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
           int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
           gl32array ipp, gl16_4_8array is, gl4_16array ibin);

// What one transform shows of its steps, in the order it makes them, to a trace; des
// and d_des show nothing. Any member may be null; `context` is passed back.
struct desobserver {
    void *context;
    // Key schedule round n (0 to 15): C and D after its shifts (cd) and the round key kn.
    void (*keyround)(void *context, int n, const int *cd, const int *kn);
    // IP: the register L0 R0 (64 bits).
    void (*initial)(void *context, const int *lr);
    // Round i (0 to 15) on L and R with the round key kn: f = f(R, K), the new L (the
    // old R) and the new R (L + f mod 2).
    void (*round)(void *context, int i, const int *l, const int *r, const int *kn, const int *f,
                  const int *newl, const int *newr);
    // The preoutput R16 L16 and the result after inverse IP.
    void (*final)(void *context, const int *preoutput, const int *result);
};

// des (decrypt 0) or d_des (decrypt 1), showing each step to obs.
void dessteps(const int *inpt, const int *key, int *jotput, int decrypt, int *desflg, gl64array ip,
              gl64array ipm, int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd,
              int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin,
              const desobserver *obs);

#endif
