// The quiz: a person types the values of a run one at a time, in the order DES computes
// them, and is told at once whether each is right.
#ifndef DES_TUTOR_QUIZ_H
#define DES_TUTOR_QUIZ_H

#include "trace.h"
#include "values.h"

// Ask for the values of the run that `sel` selects (all, the key schedule, or one
// round with the key schedule round that makes its key), showing for each what it is
// made from and the table it needs; a wrong answer gets the diagnosis of the check and
// a second try, after which the right value is shown. `q` or the end of input ends it
// with a summary. `random`: the block and key were chosen at random. Returns 0.
int runquiz(const destables *e, const desrecord *r, const traceselection *sel, int random);

#endif
