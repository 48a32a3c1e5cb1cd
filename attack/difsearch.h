// Differential characteristics of DES reduced to a few rounds (Biham and Shamir),
// found by a branch-and-bound search over the S-boxes' difference distribution tables,
// as Matsui searched for the best ones.
//
// In round i the input difference in_i of f becomes the output difference out_i with
// the product over the S-boxes of DDT(x, y) / 64; the next round's input difference is
// the one before it plus out_i. Differences are those of the register L R after IP.
#ifndef DES_ATTACK_DIFSEARCH_H
#define DES_ATTACK_DIFSEARCH_H

#include <cstdint>
#include <vector>

#include "searchlimits.h"
#include "view.h"

struct characteristic {
    int rounds;                // 1 to 16
    int counted;               // the S-boxes (bit b for S(b+1)) that E(R') leaves without
                               // a difference: their outputs in the next round are known
    uint32_t in[16], out[16];  // each round's input and output difference of f
    uint32_t l0, r0;           // the plaintext difference L0' R0'
    uint32_t lr, rr;           // the difference L' R' after the last round
    double p;                  // the probability
};

struct differentialquery {
    int rounds;    // 1 to 16
    int keep;      // how many of the best to keep
    int counting;  // only those that leave some S-box of the next round without a
                   // difference (for an attack that counts its key bits)
    double least;  // characteristics of probability below this are not looked for
};

// The best probability of any characteristic of k rounds, k = 1 to `rounds`, into
// best[k] (best[0] = 1), each found with those of fewer rounds as bounds, and the
// characteristics into found[k] when not null. 1, or 0 when the time ran out before
// some k had one; end->proven is 0 when the time ran out: the figures from there on are
// the best found; proven[k] (when not null) says it for each k.
int differentialbounds(const cipherview *v, int rounds, const searchlimits *l, double *best,
                       characteristic *found, searchend *end, int *proven = nullptr);

// The q->keep best characteristics for q (highest probability, then most S-boxes
// counted), best first; `bounds` from differentialbounds over at least q->rounds - 1
// rounds, or null to compute them here. 0 when none was found.
int differentialsearch(const cipherview *v, const differentialquery *q, const double *bounds,
                       const searchlimits *l, std::vector<characteristic> *best, searchend *end);

// The S-boxes whose input E gives a difference from the difference d of R.
int sboxesreached(const cipherview *v, uint32_t d);

#endif
