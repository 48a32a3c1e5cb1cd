// The names of values as people write them: the trace's names in the spellings
// students use, the labels of the usual published walkthrough, and the nearest name
// when a name cannot be read.
#ifndef DES_TUTOR_NAMES_H
#define DES_TUTOR_NAMES_H

#include "values.h"

// Read a name as a worksheet writes it. Case, blanks and underscores do not matter;
// brackets may stand for parentheses and around a number (K[1], K(1), C_0, R 16);
// "xor", "^", "+" and the sign U+2295 join E(R) and K, in either order; the round key
// in E(R0)+K1, S(R0,K1), f(R0,K1) may be left out; "R16L16" or "preoutput" is the
// preoutput, "result", "IP-1" or the direction's word the result. The walkthrough's
// labels: "K+" for C0 D0, "CnDn", "IP" for L0 R0, "K1+E(R0)", and "f", "E", "E+K",
// "Sb(Bb)" and "S1(B1)...S8(B8)" for the values of the round `round` (1 to rounds),
// the round the lines before were about.
// 1 with v set; 0 when it is no name, with the nearest name in `fix` when there is one
// ("did you mean K1?"); -1 when it names no value of this run (R17, or a round key
// the round does not use). What is wrong goes to `why`.
int readname(const desrecord *r, const char *name, int round, valueid *v, char *why, int whysize,
             char *fix, int fixsize);

// The round (1 to rounds) that a value of the run is about, for the names that leave
// it out: a round's own values, Ln and Rn that round n + 1 takes. 0 for the others.
int nameround(const desrecord *r, valueid v);

#endif
