// The values of a run as a person names them (C0, K1, E(R0)+K1, S3(R0,K1), R16 L16,
// ...): their names, their sizes, the order in which DES computes them and the values
// each is computed from, all read from a record.
#ifndef DES_TUTOR_VALUES_H
#define DES_TUTOR_VALUES_H

#include "record.h"

// The kinds of value. Cn, Dn, Ln, Rn are numbered 0 to rounds, Kn 1 to rounds (as the
// key schedule makes them), the values of f by their round 1 to rounds.
enum valuekind {
    valc,       // Cn
    vald,       // Dn
    valk,       // Kn
    vall,       // Ln
    valr,       // Rn
    vale,       // E(R) of a round
    valek,      // E(R) + K of a round
    valsbox,    // one S-box's output in a round
    vals,       // the S-box output of a round
    valf,       // f of a round
    valpre,     // the preoutput R L
    valresult,  // the result
};

struct valueid {
    int kind;  // a valuekind
    int n;     // the number (Cn, Dn, Kn, Ln, Rn) or the round (1 to rounds)
    int box;   // valsbox: the S-box, 1 to 8
};

// The number of bits of a value of this kind.
int valuesize(int kind);

// How many bits to a group when a value of this kind is shown: 7 for C and D, 6 for
// the 48-bit values, 4 for the others.
int valuegroup(int kind);

// The bits of value v in the record.
const int *valuebits(const desrecord *r, valueid v);
int *valuebits(desrecord *r, valueid v);

// The name of v, as the trace labels it: "C0", "K1", "E(R0)", "E(R0)+K1", "S3(R0,K1)",
// "S(R0,K1)", "f(R0,K1)", "R16 L16", "Ciphertext" or "Plaintext". At most 11 characters.
void valuename(const desrecord *r, valueid v, char *name, int size);

// Read a name as a worksheet writes it: case and blanks do not matter, "xor" and "^"
// stand for "+", the round key in E(R0)+K1, S(R0,K1), f(R0,K1) may be left out (E(R0)+K,
// S3(R0), f(R0)), "R16L16" or "preoutput" is the preoutput, "result" the result. 1 with
// v set; 0 when it is no name, -1 when it names no value of this run (R17, or a round
// key the round does not use), with what is wrong in `why`.
int valueparse(const desrecord *r, const char *name, valueid *v, char *why, int whysize);

// How many values a run of r's rounds has (6 + 17 rounds), and the position of v in
// the order DES computes them: C0, D0, then C1, D1, K1 to C16, D16, K16, L0, R0, then for
// each round E(R), E(R)+K, S1 to S8, S, f, L, R, and last the preoutput and the result.
int valuecount(const desrecord *r);
int valueindex(const desrecord *r, valueid v);
// The value at position `index` of that order.
valueid valueat(const desrecord *r, int index);

// The values v is computed from, into in (at most 2); the block and the key, which
// C0, D0, L0 and R0 are computed from, are not values here. Returns their number.
int valueinputs(const desrecord *r, valueid v, valueid *in);

// The step v belongs to: 0 for PC-1 (C0, D0), n for the key schedule round n (Cn, Dn,
// Kn), 17 for IP (L0, R0), 17 + i for round i, 17 + rounds + 1 for the preoutput and the result.
int valuestep(const desrecord *r, valueid v);

#endif
