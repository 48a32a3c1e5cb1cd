// How each value of a run is made from the values before it, as a plan of one step of
// DES: the operation and its operands. The value's own record (values.cpp) makes the
// plan; a mistake (mistakes.cpp) may change it before it is carried out, so that a
// run computed again value by value makes the mistake where it applies.
#ifndef DES_TUTOR_STEPS_H
#define DES_TUTOR_STEPS_H

#include "values.h"

enum stepoperation {
    stepselect,  // the bits a table of 1-based positions selects: PC-1, PC-2, IP, E, P, inverse IP
    steprotate,  // the input rotated left (C and D)
    stepxor,     // the input xor a second operand (E(R) + K, L + f)
    stepsbox,    // an S-box lookup of six input bits
    stepjoin,    // the input as it is (halves side by side, Ln as R(n-1))
};

struct stepplan {
    int operation;      // a stepoperation
    int input[64];      // the bits the step reads
    int inputsize;      // how many
    int table;          // stepselect: the table (a tableid of tablelist.h)
    int entries[64];    // the positions it selects, 1-based in input, as the step reads them
    int count;          // how many
    int swapout;        // stepselect: the two halves of the selection exchanged
    int keep;           // stepselect: the value is the selection from bit `keep` on
    int shifts;         // steprotate: the left shifts
    int key;            // stepxor: the round key (1 to 16) that is the second operand,
    int other[64];      // or 0, and the second operand is this
    int box;            // stepsbox: the S-box, 0 to 7
    int rowbits[2];     // which of the six input bits (0 the first) make the row,
    int columnbits[4];  // and the column
    int columnoffset;   // the entry read that many columns to the right
    int transposed;     // row and column exchanged in the lookup, where the column is below 4
    int standardbox;    // the standard's S-box instead of the one loaded
};

// Fill the plan of a table selection of `count` entries from `input` (inputsize bits).
void planselect(stepplan *p, int table, const int *entries, int count, const int *input,
                int inputsize, int keep);

// Fill the plan of an S-box lookup of box b (0 to 7) on the six bits `input`.
void plansbox(stepplan *p, int b, const int *input);

// Carry out the plan: the value's `size` bits into out. `run` holds the round keys a
// stepxor with a key reads; e the tables.
void carryout(const destables *e, const desrecord *run, const stepplan *p, int size, int *out);

// The plan that makes v from the values of `run` before it, with the tables of e: the
// step as DES makes it. Filled by v's record.
void valueplan(const destables *e, const desrecord *run, valueid v, stepplan *p);

#endif
