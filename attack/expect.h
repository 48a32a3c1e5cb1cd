// What the counts of a group of key bits are expected to be, from the probability of
// the characteristics or the bias of the approximation and the number of pairs or
// texts: the right value's and a wrong one's, each with its spread (one standard
// deviation). Set side by side they show why the right value stands out, or why it
// may not.
#ifndef DES_ATTACK_EXPECT_H
#define DES_ATTACK_EXPECT_H

#include "attack.h"

struct expectedcount {
    double right, rightspread;  // the right value's count and its standard deviation
    double wrong, wrongspread;  // a wrong value's
};

// The expected counts of group k of the result r on the tables of v, in the group's
// own score: pairs that count a value (differential), texts that favour a value
// (Algorithm 1), |T - N/2| (Algorithm 2). All zero for linear algebra.
//
// Differential: a pair counts a value of S-box b's six key bits when that value
// explains the pair's input and output differences there; S-box b's input difference
// is 0, and the pair counts nothing, with probability about 1/64. A pair that follows
// the characteristic (probability p; every pair up to 3 rounds) counts the right
// value, and a wrong one with probability (DDT(x', y') - 1) / 63, on average over the
// differences x' (not 0) and the y' each gives. Any other pair passes the filter of
// the S-boxes the characteristic predicts with the product of their shares of
// possible (x', y'), and then counts any value of S-box b with probability
// 63 / (S-box b's possible (x', y') of 1024).
// Algorithm 1 with N texts and bias e: the right value is favoured by N (1/2 + |e|)
// texts, the wrong one by N (1/2 - |e|), each with spread sqrt(N (1/4 - e^2)).
// Algorithm 2: the right candidate's |T - N/2| is N |e| with spread
// sqrt(N (1/4 - e^2)); for a wrong one T is taken as binomial (N, 1/2): |T - N/2|
// has mean sqrt(N / (2 pi)) and spread sqrt(N (1 - 2/pi) / 4).
expectedcount expectedcounts(const cipherview *v, const attackresult *r, size_t k);

// How many of a group's leading candidates share the top score (1: no tie).
int tiedatthetop(const keygroup *g);

#endif
