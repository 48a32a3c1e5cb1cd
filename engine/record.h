// What the engine records of a run: every value one transform makes, from C0 and D0
// to the result, kept in one place so that a trace, a comparison of two runs and a
// check of a hand computation read the same values.
#ifndef DES_ENGINE_RECORD_H
#define DES_ENGINE_RECORD_H

#include "des.h"

// One round of the cipher: f(R, K) step by step.
struct desround {
    int key;        // the number (1 to 16) of the round key it uses, as the schedule makes them
    gl48array e;    // E(R)
    gl48array ek;   // E(R) xor K; S-box b's input is ek[6b .. 6b + 5]
    int row[8];     // each S-box's row (the outer bits of its input),
    int column[8];  // its column (the inner bits)
    int entry[8];   // and the entry found there, 0 to 15
    gl32array s;    // the S-box output, S-box b's pattern in s[4b .. 4b + 3]
    gl32array f;    // f = P(S)
};

// A run of `rounds` rounds (16 for DES).
struct desrecord {
    int decrypt, rounds;
    gl64array block, key;  // the input block and the key as given
    int cd[17][56];  // C0 D0 after PC-1, Cn Dn after round n's shifts: C in [0..27], D in [28..55]
    int k[16][48];   // K1 to K<rounds>, k[n - 1] being Kn
    int lr[17][64];  // L0 R0 after IP, Ln Rn after round n: L in [0..31], R in [32..63]
    desround round[16];   // round[i] is round i + 1
    gl64array preoutput;  // R<rounds> L<rounds>, the halves exchanged
    gl64array result;     // after inverse IP
};

// Run the transform of `rounds` rounds (1 to 16) with the tables, encrypting (decrypt 0)
// or decrypting the block inpt under key, and record every value into rec.
void desrecordrun(const destables *tables, const int *inpt, const int *key, int decrypt, int rounds,
                  desrecord *rec);

#endif
