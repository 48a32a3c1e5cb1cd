// The tables of FIPS PUB 46-3, compiled in: the reference that the table files a
// person edits are compared with. The programs still compute with what they read
// from the files.
#ifndef DES_ANALYSIS_STANDARD_H
#define DES_ANALYSIS_STANDARD_H

#include "des.h"

// In the order and layout of the table files: 1-based positions for the permutations,
// S-box entries box by box and row by row, the 4-bit forms value by value.
extern const int standardip[64], standardipm[64];   // desinp.dat
extern const int standardpc1[56], standardpc2[48];  // ksinpu.dat
extern const int standarde[48], standardp[32];      // cyfuni.dat: E, P,
extern const int standards[8][64];                  // S1 to S8,
extern const int standardbits[64];                  // the 4-bit forms (also hex.dat)

// Fill e with the standard's tables, as the shipped files would, load flags cleared.
void standardstate(destables *e);

#endif
