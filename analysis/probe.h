// desprobe's findings: what the table files make of DES, gathered once; the report and
// the JSON object (reports/probereport.h) are views of them.
#ifndef DES_ANALYSIS_PROBE_H
#define DES_ANALYSIS_PROBE_H

#include "criteria.h"
#include "des.h"
#include "samples.h"
#include "structure.h"
#include "tablelist.h"
#include "weakkeys.h"

struct probefacts {
    // Where the tables were read, what was read, and the standard's tables beside it.
    char folder[1024];
    destables e;
    gl4_16array hexinbin;
    destables standard;
    long long samples;
    unsigned long long seed;

    // 1. Entries that differ from the standard's, per table.
    int differences[tablecount];
    int standardtables;  // every table as the standard's

    // 2. Structure.
    valueuse ipuse, ipmuse, puse, pc1use, pc2use, euse, rowuse[8][4];
    int pc1parity[8], npc1parity;  // the parity bits (8, 16, ..., 64) that PC-1 picks
    int inverts;                   // inverse IP undoes IP: decryption inverts encryption
    int ipfirst, ipwrong;          // else the first position that fails, and how many do
    int witness;                   // a block that does not come back was found:
    gl64array wblock, wkey, wencrypted, wback;
    int forms[2][16];  // the 4-bit forms of cyfuni.dat and hex.dat as numbers
    int src[16][48];   // the key bit of each round-key bit
    weakkeys weak, standardweak;

    // 3. The S-boxes as functions of 6 bits, and what they give.
    int sbox[8][64];
    sboxfacts boxes[8], standardboxes[8];
    int naffine;  // how many S-boxes are affine

    // 4. Random samples with these tables (`these`) and the standard's.
    samplesums these, standardsums;
    int cipheraffine;  // E(a) xor E(b) xor E(c) = E(a xor b xor c) on every sample

    // 6. The verdict: its sentences, at most two, as one text.
    char verdict[400];
};

// Gather the findings on the tables in f->e and f->hexinbin (read already), measuring
// `samples` random samples of the seed on every core.
void probe(probefacts *f, long long samples, unsigned long long seed);

// The 16 hexadecimal digits of a 64-bit number, or of 64 bits, into text (17 bytes).
void keydigits(unsigned long long k, char *text);
void bitsdigits(const int *bits, char *text);

// Mean of a sum over n, 0 when n is 0.
double mean(long long sum, long long n);

// The largest distance of a flip frequency from 1/2 over the 64 x 64 pairs.
double sacdistance(const samplesums *s, int i, int j);
double sacmax(const samplesums *s);

#endif
