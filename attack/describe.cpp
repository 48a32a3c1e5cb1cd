// The active S-boxes of characteristics and approximations, and the parts of groups.
#include "describe.h"

int characteristicsteps(const cipherview *v, const characteristic *c, int i, boxstep *steps)
{
    int n = 0;
    for (int b = 0; b < 8; b++) {
        int x = ebox(v, c->in[i], b);
        if (x == 0)
            continue;
        int y = sboxpart(v, c->out[i], b);
        steps[n++] = {b, x, y, v->ddt[b][x][y]};
    }
    return n;
}

double roundprobability(const cipherview *v, const characteristic *c, int i)
{
    boxstep steps[8];
    int n = characteristicsteps(v, c, i, steps);
    double p = 1;
    for (int k = 0; k < n; k++)
        p *= steps[k].count / 64.0;
    return p;
}

int trailsteps(const cipherview *v, const lineartrail *t, int i, boxstep *steps)
{
    int n = 0;
    for (int b = 0; b < 8; b++) {
        int a = static_cast<int>((t->gamma[i] >> (42 - 6 * b)) & 63);
        int c = sboxpart(v, t->beta[i], b);
        if (a != 0 || c != 0)
            steps[n++] = {b, a, c, v->lat[b][a][c]};
    }
    return n;
}

int textterms(const lineartrail *t, int rounds, textterm *terms)
{
    int n = 0;
    auto term = [&n, terms](int part, uint32_t mask) {
        if (mask != 0)
            terms[n++] = {part, mask};
    };
    int last = t->first + t->rounds - 1;
    // With K1 guessed the masks next to round 1 lie on R1 = L0 + f1 (PH with F1) and on
    // R0 (PL, the input of f1); with KN guessed, next to round N on L(N-1) = R(N) + fN
    // (CH with FN) and on L(N) (CL, the input of fN).
    if (t->first == 2) {
        term(plainhigh, t->r0);
        term(plainlow, t->l0);
    } else {
        term(plainhigh, t->l0);
        term(plainlow, t->r0);
    }
    if (last == rounds - 1) {
        term(cipherhigh, t->ln);
        term(cipherlow, t->rn);
    } else {
        term(cipherhigh, t->rn);
        term(cipherlow, t->ln);
    }
    if (t->first == 2)
        term(firstfunction, t->r0);
    if (last == rounds - 1)
        term(lastfunction, t->ln);
    return n;
}

int groupparts(const keygroup *g, keypart *parts)
{
    int nbits = static_cast<int>(g->bits.size()), n = 0;
    for (int i = 0; i < nbits;) {
        // Six single key bits of one round key, 6b to 6b + 5 in order: S-box b's.
        const keyterm &first = g->bits[static_cast<size_t>(i)].size() == 1
                                   ? g->bits[static_cast<size_t>(i)][0]
                                   : keyterm{0, -1};
        int six = first.bit >= 0 && first.bit % 6 == 0 && i + 6 <= nbits;
        for (int t = 1; six && t < 6; t++) {
            const std::vector<keyterm> &bit =
                g->bits[static_cast<size_t>(i) + static_cast<size_t>(t)];
            six = bit.size() == 1 && bit[0].round == first.round && bit[0].bit == first.bit + t;
        }
        int width = six ? 6 : 1;
        parts[n++] = {six ? first.round : 0, six ? first.bit / 6 : 0, width, nbits - i - width};
        i += width;
    }
    return n;
}
