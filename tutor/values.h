// The values of a run as a person names them (C0, K1, E(R0)+K1, S3(R0,K1), R16 L16,
// ...): one record per kind of value in values.cpp holds its size, its grouping, where
// it stands in the order DES computes the values, what it is made from and how, read
// from a record of the engine.
#ifndef DES_TUTOR_VALUES_H
#define DES_TUTOR_VALUES_H

#include "record.h"

// The kinds of value, in the order DES makes them within a step (the key schedule round,
// IP, a round, the end). Cn, Dn, Ln, Rn are numbered 0 to rounds, Kn 1 to rounds (as
// the key schedule makes them), the values of a round by the round, 1 to rounds.
enum valuekind {
    keyhalfc,        // Cn: PC-1's left half (C0), then after round n's shifts
    keyhalfd,        // Dn: the right half
    keyhalves,       // Cn Dn side by side, 56 bits (C0 D0 is "K+" in the usual walkthrough)
    roundkey,        // Kn: PC-2 of Cn Dn
    expandedhalf,    // E(R) of a round
    keyedexpansion,  // E(R) + K of a round
    sboxentry,       // one S-box's output in a round (box 1 to 8)
    sboxoutput,      // the eight S-boxes' output S of a round
    roundfunction,   // f = P(S) of a round
    blockhalfl,      // Ln: IP's left half (L0), then after round n
    blockhalfr,      // Rn: the right half
    initialhalves,   // L0 R0 side by side: IP's output
    preoutputblock,  // R L after the last round, the halves exchanged
    resultblock,     // the result after inverse IP: the ciphertext (plaintext when decrypting)
    valuekinds
};

struct valueid {
    int kind;  // a valuekind
    int n;     // the number (Cn, Dn, Kn, Ln, Rn) or the round (1 to rounds)
    int box;   // sboxentry: the S-box, 1 to 8
};

// The most values a run has: 8 + 18 a round, 16 rounds.
const int mostvalues = 8 + 18 * 16;

// The number of bits of a value of this kind.
int valuesize(int kind);

// How many bits to a group when a value of this kind is shown: 7 for C and D, 6 for
// the 48-bit values, 4 for the others.
int valuegroup(int kind);

// The bits of value v in the record.
const int *valuebits(const desrecord *r, valueid v);
int *valuebits(desrecord *r, valueid v);

// The name of v, as the trace labels it: "C0", "K1", "C0 D0", "E(R0)", "E(R0)+K1",
// "S3(R0,K1)", "S(R0,K1)", "f(R0,K1)", "L0 R0", "R16 L16", "Ciphertext" or
// "Plaintext". At most 11 characters.
void valuename(const desrecord *r, valueid v, char *name, int size);

// How many values a run of r's rounds has (8 + 18 a round), and the position of v in
// the order DES computes them: C0, D0, C0 D0, then Cn, Dn, Cn Dn, Kn for each key
// schedule round, L0, R0, L0 R0, then for each round E(R), E(R)+K, S1 to S8, S, f, L, R,
// and last the preoutput and the result.
int valuecount(const desrecord *r);
int valueindex(const desrecord *r, valueid v);
// The value at position `index` of that order.
valueid valueat(const desrecord *r, int index);

// The values v is computed from, into in (at most 2); the block and the key, which
// C0, D0, L0 and R0 are computed from, are not values here. Returns their number.
int valueinputs(const desrecord *r, valueid v, valueid *in);

// How v is made from its inputs, as words after them: " with PC-2", " by xor",
// "the key with PC-1" (when it has no inputs), ...
void valuehow(const desrecord *r, valueid v, char *text, int size);

// The step v belongs to: 0 for PC-1 (C0, D0), n for the key schedule round n (Cn, Dn,
// Kn), 17 for IP (L0, R0), 17 + i for round i, 17 + rounds + 1 for the preoutput and
// the result.
int valuestep(const desrecord *r, valueid v);

// What part of a run is asked (the quiz) or written (a worksheet): all of it, the key
// schedule, one round with the key schedule round that makes its key, or a drill of
// one kind of step.
enum valuedrill {
    drillnone,   // as keys and round say
    drillkeys,   // the key schedule: C, D and K
    drillround,  // one round's own values, from E(R) to R (round 1 unless `round` says)
    drillsbox,   // the S-box lookups (of one round when `round` says)
};
struct valueselection {
    int keys;   // 1: the key schedule only
    int round;  // 1 to rounds: that round only (and the key schedule round of its key)
    int drill;  // a valuedrill
};

// Whether the selection takes v. Values that only join others side by side (Cn Dn,
// L0 R0, S) are never taken: their parts are.
int valueselected(const desrecord *r, const valueselection *sel, valueid v);

#endif
