// The usual mistakes of a computation of DES by hand, each a way of making a step
// wrongly, and the search for the one that gives a person's value.
#ifndef DES_TUTOR_MISTAKES_H
#define DES_TUTOR_MISTAKES_H

#include "values.h"

// The mistakes, in the order they are tried.
enum mistakekind {
    nomistake,
    keysreversed,  // the round keys in reverse order (forward order when decrypting)
    shiftother,    // the shifts of the next round (variant 0) or the one before (1)
    shiftmore,     // one left shift of C and D too many
    shiftfewer,    // one too few
    cdswapped,     // C and D swapped: after PC-1 (variant 0) or before PC-2 (1)
    pc2skipped,    // PC-2 skipped: its positions taken in their order
    pc1skipped,    // PC-1 skipped: the key's bits in their order, the parity bits left out
    ipskipped,     // IP skipped
    swapskipped,   // the final exchange of the halves skipped
    ipmskipped,    // inverse IP skipped
    rowcolumn,     // row and column exchanged in an S-box lookup (where the column is below 4)
    middlerow,     // the row taken from the middle bits, the column from the outer ones
    eofl,          // E applied to L instead of R
    pskipped,      // f without P
    wrongkey,      // the XOR with another round key (variant: its number)
    fromright,     // bits numbered from the right in a permutation: in its input (variant 0)
                   // or in its input and its output (1)
    mistakekinds
};

struct mistake {
    int kind;     // a mistakekind
    int variant;  // which form of it, as above
    int step;     // made only in this step (valuestep), or -1: in every step
};

// The computation of a run with mistake m, up to and including the value `target`:
// every value before it that `given` holds (given[valueindex(v)], null where none) is
// taken as given, every other is computed from the values before it with the tables
// of e, making the mistake where it applies. `right` gives the block, key, direction
// and rounds.
void mistakenrun(const destables *e, const desrecord *right, const mistake *m,
                 const int *const *given, valueid target, desrecord *out);

// The usual mistake that, made in every step or in the target's step alone, turns the
// given values before `target` into `value` for it; 1 with its name in text, 0 when none does.
int findmistake(const destables *e, const desrecord *right, const int *const *given, valueid target,
                const int *value, char *text, int size);

#endif
