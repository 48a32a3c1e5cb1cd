// The usual mistakes of a computation of DES by hand, one record per mistake in
// mistakes.cpp, and the search for the one that gives a person's value.
//
// A mistake is a way of making a step wrongly (it changes the step's plan), or of
// writing a value down wrongly. It is tried as a rule, made in every step, and as a
// one-off slip, made in the value's own step only.
#ifndef DES_TUTOR_MISTAKES_H
#define DES_TUTOR_MISTAKES_H

#include "values.h"

// The mistakes, in the order they are tried.
enum mistakekind {
    nomistake,
    keysreversed,      // the round keys in reverse order (forward order when decrypting)
    shiftsother,       // the shifts of the next round (variant 0) or the one before (1)
    shiftmore,         // one left shift of C and D too many
    shiftfewer,        // one too few
    cdswapped,         // C and D swapped: after PC-1 (variant 0) or before PC-2 (1)
    pc2skipped,        // PC-2 skipped: its positions taken in their order
    pc1skipped,        // PC-1 skipped: the key's bits in their order, the parity bits left out
    ipskipped,         // IP skipped
    swapskipped,       // the final exchange of the halves skipped
    ipinverseskipped,  // inverse IP skipped
    rowcolumnswapped,  // row and column exchanged in an S-box lookup (where the column is below 4)
    rowfrommiddle,     // the S-box row from the middle bits, the column from the outer ones
    expandedleft,      // E applied to L instead of R
    pskipped,          // f without P
    otherroundkey,     // the xor with another round key (variant: its number - 1)
    bitsfromright,     // bits numbered from the right in a table: in its input (variant 0)
                       // or in its input and its output (1)
    shiftsnotcumulative,  // each round's shifts applied to C0 and D0
    tablecolumns,         // a table read down its columns (variant: which, see mistakes.cpp)
    tableinverted,        // a table applied the other way round, where it can be inverted
    standardtable,        // the standard's table where these tables differ (variant: the
                          // how-manieth differing table)
    rowfromfirsttwo,      // the S-box row from bits 1 and 2, the column from bits 3 to 6
    rowbitsreversed,      // the S-box row from bits 6 and 1, in that order
    columnneighbour,      // the S-box entry one column to the left (variant 0) or right (1)
    bitsreversed,         // the value written back to front
    groupsreversed,       // each group of 4 bits written back to front
    otherfield,           // the right value of another value (variant: its position)
    copyingslip,          // one hexadecimal digit different from the right value (variant: which)
    mistakekinds
};

struct mistake {
    int kind;        // a mistakekind
    int variant;     // which form of it, as above
    int step;        // made only in this step (valuestep), or -1: in every step
    valueid target;  // the value it was found for
};

// The computation of a run with mistake m, up to and including the value `target`:
// every value before it that `given` holds (given[valueindex(v)], null where none) is
// taken as given, every other is computed from the values before it with the tables
// of e, making the mistake where it applies. `right` gives the block, key, direction
// and rounds.
void mistakenrun(const destables *e, const desrecord *right, const mistake *m,
                 const int *const *given, valueid target, desrecord *out);

// The usual mistake that, made in every step or in the target's step alone, turns the
// given values before `target` into `value` for it: 1 with it in *found, 0 when none does.
int findmistake(const destables *e, const desrecord *right, const int *const *given, valueid target,
                const int *value, mistake *found);

// What a mistake is called: a short phrase ("the round keys in reverse order", "XOR
// with K5 instead of K1", "the standard's S3"), and the sentence the check says of it
// ("A usual mistake gives your value: ...", "Your value is what the standard's S3
// gives."). The phrase is at most 60 characters.
void mistakephrase(const destables *e, const desrecord *r, const mistake *m, char *text, int size);
void mistakesentence(const destables *e, const desrecord *r, const mistake *m, char *text,
                     int size);

// The kind of mistake in general ("XOR with another round key"), and a short code for
// programs that read a report ("other-round-key").
const char *mistaketitle(int kind);
const char *mistakecode(int kind);

#endif
