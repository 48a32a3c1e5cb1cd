// Linear approximations of DES reduced to a few rounds (Matsui's trails), found by his
// branch-and-bound search over the S-boxes' linear approximation tables.
//
// Round i is approximated by R[alpha_i] + f(R, K_i)[beta_i] = K_i[gamma_i], from one
// approximation a -> c of each active S-box (gamma_i holds the masks a, alpha_i is the
// mask a makes on R through E, beta_i the mask c makes on f through P). Joined over
// the rounds with alpha_i = beta_{i-1} + beta_{i+1} inside, they give an expression of
// the plaintext halves L0 R0 (after IP), the halves after the last round and the
// round keys that holds with probability 1/2 + correlation / 2.
#ifndef DES_ATTACK_LINSEARCH_H
#define DES_ATTACK_LINSEARCH_H

#include <cstdint>

#include "searchlimits.h"
#include "view.h"

struct lineartrail {
    int rounds;
    int first;                     // the round of the cipher that is round 1 of the trail
    uint32_t alpha[16], beta[16];  // each round's masks on R and on f
    uint64_t gamma[16];            // each round's 48-bit round-key mask (the S-box input masks)
    double correlation;            // the product of the S-box correlations (NS - 32) / 32
    // The masks of the whole expression: on L0 and R0, and on L and R after the last
    // round (the text after inverse IP is undone and the halves exchanged back).
    uint32_t l0, r0, ln, rn;
};

// What the search is to find: the best trail over `rounds` rounds whose masks next to
// its ends need the outputs of few S-boxes, as Algorithm 2 computes them in the round
// before and the round after: the mask r0 (alpha_1 + beta_2, on R1 of the cipher =
// L0 + f1) may need at most `mostfirst` S-boxes, all among `firstboxes` (bit b for
// S(b+1)); the mask ln (alpha_m + beta_(m-1), on L(N-1) = R(N) + fN) at most
// `mostlast`, among `lastboxes`. 255 and 8: any trail. Trails of |correlation| below
// `least` are not looked for (0: any).
struct linearquery {
    int rounds;  // 1 to 16
    int firstboxes, mostfirst;
    int lastboxes, mostlast;
    double least;
};

// The query for the best trail of `rounds` rounds with no condition at its ends.
linearquery anytrail(int rounds);

// The best |correlation| of any trail of k rounds, k = 1 to `rounds`, into best[k]
// (best[0] = 1), each found with those of fewer rounds as bounds, and the trails into
// trails[k] when not null. 1, or 0 when some k has no trail (or none was found in
// time). end->proven is 0 when the time ran out: the figures from there on are the best
// found; proven[k] (when not null) says it for each k.
int linearbounds(const cipherview *v, int rounds, const searchlimits *l, double *best,
                 lineartrail *trails, searchend *end, int *proven = nullptr);

// The best trail for q; `bounds` from linearbounds over at least q->rounds - 1 rounds,
// or null to compute them here. 1, or 0 when there is none (or none was found in time:
// end->proven says which).
int linearsearch(const cipherview *v, const linearquery *q, const double *bounds,
                 const searchlimits *l, lineartrail *best, searchend *end);

// For each pair of S-boxes the masks next to the ends of a trail for q need (one S-box
// at each end, or none: index 8), the best such trail of |correlation| at least
// q->least: best[first][last], where found[first][last] is 1. `bounds` as for
// linearsearch, not null. 1 when any was found.
int linearendpairs(const cipherview *v, const linearquery *q, const double *bounds,
                   const searchlimits *l, lineartrail best[9][9], int found[9][9], searchend *end);

// The S-box whose output bits the mask m on f takes, -1 for none or several.
int onebox(const cipherview *v, uint32_t m);

// The trail read backwards (round i becomes round rounds + 1 - i): the same
// correlation, for the decrypting direction.
lineartrail linearreversed(const lineartrail *t);

#endif
