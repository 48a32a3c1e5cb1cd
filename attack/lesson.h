// A worked example of an attack that was made, for --explain: one pair of chosen
// plaintexts (or one known text) taken through the attack step by step, and how the
// counts of the right value and of a wrong one build up over the first pairs or
// texts. Computed after the attack, from the texts it used (firsttexts) and the
// secret the oracle revealed (the verdict), so it can say which value is right.
#ifndef DES_ATTACK_LESSON_H
#define DES_ATTACK_LESSON_H

#include <cstdint>
#include <vector>

#include "attacks.h"
#include "describe.h"
#include "verdict.h"

// The counts after the first `texts` pairs or texts: the right value's, and a wrong
// one's (differential: the best wrong value there; linear: the wrong candidate).
struct checkpoint {
    long texts;
    double right, wrong;
    int wrongvalue;
    int wrongtied;  // the wrong values with that count (differential)
};

// One pair of the differential attack through the last round, at one S-box.
struct pairlesson {
    long index;          // the pair's number among those made, from 0
    int characteristic;  // the characteristic it was made with; -1 up to 3 rounds
    int right;           // it follows the characteristic under the secret: a right pair (every pair
                         // is one up to 3 rounds)
    uint64_t plain[2], cipher[2];    // its texts
    uint32_t l0[2], r0[2];           // L0 R0 after IP
    uint32_t ln[2], rn[2];           // L(N) R(N), from the ciphertexts
    uint32_t lbefore;                // L(N-1)' as the attack takes it
    uint32_t fout;                   // the output difference of f in round N: R(N)' + L(N-1)'
    int group, sbox;                 // the group of the S-box worked through, and the S-box
    int e[2];                        // its six input bits from E(L(N)) of each text, before the key
    int in, out, ddt;                // its input and output difference, their DDT entry
    std::vector<int> candidates;     // the values of its six key bits this pair allows
    int secret;                      // the secret's value of them
    int secretin[2], secretout[2];   // the S-box's inputs and outputs under it
    std::vector<checkpoint> counts;  // the S-box's counts over the pairs that count it
    long ahead;  // the pairs from which on the right value leads every wrong one; 0: never
};

// f of round 1 or N in a text side of Algorithm 2, computed under one candidate.
struct functionstep {
    int sbox;    // the S-box computed, 0 to 7
    int e;       // its six input bits from E(PL) or E(CL)
    int key;     // the candidate's six key bits
    int out;     // the S-box's output for e + key
    uint32_t f;  // f with that output and 0 from the other S-boxes, through P
    int parity;  // the XOR of f's bits under the term's mask
};

// One known text through a linear approximation's text side.
struct textlesson {
    uint64_t plain, cipher;
    uint32_t l0, r0, ln, rn;  // L0 R0 after IP, L(N) R(N) from the ciphertext
    int nterms;
    textterm terms[6];      // the text side's terms
    uint32_t halves[6];     // the half each term of a text's half takes its bits from
    int parities[6];        // each term's XOR of bits (a function's: under the right candidate)
    int rest;               // the XOR of the terms that are no cipher function
    int hasfirst, haslast;  // F1 and FN: under the right candidate [0], the wrong one [1]
    functionstep first[2], last[2];
    int textside[2];             // the whole text side under each
    int rightvalue, wrongvalue;  // the candidates (the group's values)
    int nside;                   // the key side's round-key bits, with the secret's
    keyterm side[64];
    int sidebits[64];
    std::vector<checkpoint> counts;  // Algorithm 1: texts favouring each value;
                                     // Algorithm 2: |T - N/2| under each candidate
    long ahead;  // the texts from which on the right value leads the wrong one; 0: never
};

// The pair of a differential attack to work through, into out: at the S-box of the
// first group the first characteristic counts, the first right pair the filter keeps
// with an input difference there (or the first such pair); 0 when there is none.
int differentiallesson(const cipherview *v, const attackresult *r, const attackverdict *j,
                       const firsttexts *t, pairlesson *out);

// The first known text of a linear attack through group k's equation, into out; 0
// when there is none.
int linearlesson(const cipherview *v, const attackresult *r, const attackverdict *j,
                 const firsttexts *t, size_t k, textlesson *out);

#endif
