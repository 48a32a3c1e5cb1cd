// One S-box's figures against differential and linear cryptanalysis, and the design
// criteria of the DES S-boxes that can be checked on one box (Coppersmith, "The Data
// Encryption Standard (DES) and its strength against attacks", IBM J. Res. Dev. 38(3),
// 1994): S-3 to S-7.
#ifndef DES_ANALYSIS_CRITERIA_H
#define DES_ANALYSIS_CRITERIA_H

// The criteria, in the paper's numbering.
enum criterion {
    criterionrows,    // S-3: each row (outer bits fixed) is a permutation of 0..15
    criterionone,     // S-4: inputs differing in exactly one bit give outputs differing
                      //      in at least two bits
    criterionmiddle,  // S-5: inputs differing in exactly the two middle bits give outputs
                      //      differing in at least two bits
    criterionfirst,   // S-6: inputs differing in their first two bits and equal in their
                      //      last two give outputs that are not the same
    criterionpairs,   // S-7: for each nonzero input difference, at most 8 of the 32
                      //      pairs share an output difference
    criterioncount
};
extern const char *const criterionnames[criterioncount];  // "S-3" to "S-7"

// Whether a criterion holds and, when not, its first counter-example: for S-3 to S-6
// two inputs x and y (6 bits, first bit most significant); for S-7 the input
// difference x, the output difference y and the number of pairs n.
struct criterioncheck {
    int holds;
    int x, y, n;
};

// What one S-box (s[x] for the 6-bit input x) gives.
struct sboxfacts {
    int ddtmax;    // the largest entry of its difference table outside difference 0
    int ddtzeros;  // the zero entries of that table outside difference 0 (of 63 x 16)
    int latmax;    // the largest |NS(a, b) - 32| for nonzero masks a and b
    int affine;    // whether it is affine
    criterioncheck criteria[criterioncount];
};
void sboxexamine(const int *s, sboxfacts *f);

#endif
