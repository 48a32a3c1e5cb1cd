// destrace's output: the trace of one run, and two runs compared round by round.
#ifndef DES_REPORTS_TRACE_H
#define DES_REPORTS_TRACE_H

#include "record.h"

// What part of a run the trace shows.
struct traceselection {
    int keys;   // 1: the key schedule only
    int round;  // 1 to rounds: the key schedule round that makes its key and that round only
};

// Print the heading of a view of a run: the title and the direction (and the number of
// rounds when not 16), the block and the key.
void printheading(const char *title, const desrecord *r);

// Print the trace of a recorded run: the direction, the block, the key with its parity
// and weak-key words, then the key schedule (PC-1's C0 and D0, each round's shifts, Cn,
// Dn, Kn), IP, every round (E, the round key, E(R)+K, each S-box, the S-box output, f,
// the new L and R), the preoutput and the result, or the part `sel` selects. The words
// on the key are those of e's tables, the tables the run was recorded with.
void printtrace(const desrecord *r, const traceselection *sel, destables *e);

// Print the avalanche table of two recorded runs in the same direction: the blocks as
// given, L and R of each after IP and after every round, and the results, with the
// number of bits in which they differ.
void printavalanche(const desrecord *a, const desrecord *b);

#endif
