// The DES engine: bit vectors, the table files and the block transform (FIPS PUB 46-3).
//
// A bit vector is an array of int, one element per bit, each 0 or 1, element 0 the
// leftmost bit. The DES tables are read at run time from four plain-text table files
// in the working directory; a routine reads its file when its load flag is set and
// clears the flag as it reads. The engine keeps no state: every table, register and
// flag belongs to the caller and is passed by pointer.
#ifndef DES_ENGINE_DES_H
#define DES_ENGINE_DES_H

#include <cstdio>

// Array types: vectors and one-dimensional tables of 32, 48, 56 and 64 bits.
typedef int gl32array[32];
typedef int gl48array[48];
typedef int gl56array[56];
typedef int gl64array[64];
// The eight S-boxes, indexed [column][row][box].
typedef int gl16_4_8array[16][4][8];
// A digit table: the 4-bit forms of 0 to 15, indexed [bit][value], bit 0 the most significant.
typedef int gl4_16array[4][16];

// ---- Table files (tables.cpp) ----

// Open a table file by bare name for reading; on failure print
// "File NAME can't be opened" and end the process with exit status 1.
void glopen(FILE **infile, const char *filename);

// Read integer number `entry` (1-based, counted over the whole file) of table file
// `filename` into *value; it is entry `index` (1-based) of the table named `table`.
// A missing integer, a token that is not a decimal integer or a value outside lo..hi
// prints "File NAME is damaged: ..." saying which entry, and ends the process with
// exit status 1.
void glread(FILE *infile, const char *filename, int entry, const char *table, int index, int lo,
            int hi, int *value);

// Read `count` consecutive entries of one table, the first being integer `first`.
void gltable(FILE *infile, const char *filename, int first, const char *table, int count, int lo,
             int hi, int *dest);

// Read a bit-pattern section (the 4-bit forms of 0 to 15, most significant bit first)
// into a digit table; `first` is the entry number of its first integer in the file.
void glbits(FILE *infile, const char *filename, int first, gl4_16array bin);

// ---- Key schedule (ks.cpp) ----

// Make the round key of round n (0 to 15, called in order): PC-1 into C and D at
// round 0, rotate C and D left, PC-2 selects the 48-bit round key into kn.
// Reads ksinpu.dat (PC-1, PC-2) when *ksflg is set.
void ks(const int *key, int n, int *kn, int *ksflg, gl56array ipc1, gl48array ipc2,
        gl56array glicd);

// ---- Cipher function (cyfun.cpp) ----

// Read cyfuni.dat (E, P, the S-boxes, the bit patterns) into the tables when *cyflg is
// set, clearing it.
void cytables(int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin);

// E, the round key added modulo 2, and S1..S8: the 32 S-box output bits before P.
// ir and k hold bits (0 or 1); other values give a wrong result, never an index
// outside the tables.
void cysbox(const int *ir, const int *k, int *itmp, const gl48array iet, gl16_4_8array is,
            gl4_16array ibin);

// f(R, K): expand R with E, add the round key mod 2, substitute with S1..S8, permute with P.
// Reads cyfuni.dat (E, P, S-boxes, bit patterns) when *cyflg is set.
void cyfun(const int *ir, const int *k, int *iout, int *cyflg, gl48array iet, gl32array ipp,
           gl16_4_8array is, gl4_16array ibin);

// ---- Block transform (transform.cpp) ----

// One round with round key kn on the halves L and R, which hold bits: L becomes
// L xor f(R, K). The caller then exchanges the roles of the two halves, so that the
// new L is the old R and the new R is L xor f(R, K).
void desround(int *l, const int *r, const int *kn, int *cyflg, gl48array iet, gl32array ipp,
              gl16_4_8array is, gl4_16array ibin);

// Encrypt the 64-bit block inpt under key into jotput: IP, sixteen rounds, exchange of
// the halves, inverse IP. Reads desinp.dat (IP, inverse IP) when *desflg is set.
void des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
         int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
         gl32array ipp, gl16_4_8array is, gl4_16array ibin);

// Decrypt: the same transform with the sixteen round keys applied in reverse order.
void d_des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
           int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
           gl32array ipp, gl16_4_8array is, gl4_16array ibin);

#endif
