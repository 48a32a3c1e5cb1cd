// destrace's output: the trace of one run, and two runs compared round by round.
#ifndef DES_REPORTS_TRACE_H
#define DES_REPORTS_TRACE_H

#include "record.h"
#include "values.h"

// Print the heading of a view of a run: the title and the direction (and the number of
// rounds when not 16), the block and the key.
void printheading(const char *title, const desrecord *r);

// Print the trace of a recorded run: the direction, the block, the key with its parity
// and weak-key words, then the key schedule (PC-1's C0 and D0, each round's shifts, Cn,
// Dn, Kn), IP, every round (E, the round key, E(R)+K, each S-box, the S-box output, f,
// the new L and R), the preoutput and the result, or the part `sel` selects (its keys
// or its round). The words on the key are those of e's tables, the tables the run was
// recorded with.
void printtrace(const desrecord *r, const valueselection *sel, const destables *e);

// Print the avalanche table of two recorded runs in the same direction: the blocks as
// given, L and R of each after IP and after every round, and the results, with the
// number of bits in which they differ; and when the keys differ only in key bits that
// no round key of the tables e uses, that this is why the runs are the same.
void printavalanche(const desrecord *a, const desrecord *b, const destables *e);

#endif
