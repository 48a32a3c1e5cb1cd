// The usual mistakes of a computation of DES by hand. A run is computed again value by
// value in DES's order from the engine's step routines and tables, with one mistake
// made where it applies and a person's values taken where they are given.
#include <stdio.h>
#include <string.h>

#include "mistakes.h"

// Whether mistake m of this kind is made in step `step`.
static int makes(const mistake *m, int kind, int step)
{
    return m->kind == kind && (m->step < 0 || m->step == step);
}

// Select n bits from `in` (inbits long) with the table t of 1-based positions, as the
// step is made: right, skipped (the positions t selects, in their order), or with the
// bits numbered from the right.
static void selectbits(const int *in, int inbits, const int *t, int n, int *out, int skipped,
                       const mistake *m, int step)
{
    if (skipped) {
        // The positions in increasing order: for a permutation, the input as it is.
        int sorted[64];
        memcpy(sorted, t, n * sizeof(int));
        for (int j = 1; j < n; j++)
            for (int i = j; i > 0 && sorted[i - 1] > sorted[i]; i--) {
                int x = sorted[i];
                sorted[i] = sorted[i - 1];
                sorted[i - 1] = x;
            }
        permute(in, sorted, n, out);
    } else if (makes(m, fromright, step)) {
        for (int j = 0; j < n; j++)
            out[m->variant ? n - 1 - j : j] = in[inbits - t[j]];
    } else {
        permute(in, t, n, out);
    }
}

// C or D (half 0 or 28) of key schedule round n from the round before.
static void shifthalf(const desrecord *out, int half, int n, int *to, const mistake *m)
{
    int shifts = ksshifts(n - 1);
    if (makes(m, shiftmore, n))
        shifts++;
    if (makes(m, shiftfewer, n))
        shifts--;
    if (makes(m, shiftother, n))
        shifts = ksshifts((m->variant ? n + 14 : n) % 16);
    const int *from = out->cd[n - 1] + half;
    for (int j = 0; j < 28; j++)
        to[j] = from[(j + shifts) % 28];
}

// S-box b's output for its six input bits, looked up as the step is made.
static void sboxlookup(const destables *e, const int *in6, int b, int *out4, const mistake *m,
                       int step)
{
    int row, column, out[4];
    cysbox(in6, b, e->sboxes, e->forms, &row, &column, out);
    int entry = e->sboxes[column][row][b];
    if (makes(m, middlerow, step)) {
        row = 2 * in6[2] + in6[3];
        column = 8 * in6[0] + 4 * in6[1] + 2 * in6[4] + in6[5];
        entry = e->sboxes[column][row][b];
    }
    if (makes(m, rowcolumn, step) && column < 4)
        entry = e->sboxes[row][column][b];
    for (int t = 0; t < 4; t++)
        out4[t] = e->forms[t][entry];
}

// Compute value v into `out` from the values before it.
static void computevalue(const destables *e, const mistake *m, valueid v, desrecord *out)
{
    const int step = valuestep(out, v);
    int *to = valuebits(out, v);
    int i = v.n - 1;  // a round's index
    int whole[64];
    switch (v.kind) {
    case valc:
    case vald:
        if (v.n > 0) {
            shifthalf(out, v.kind == valc ? 0 : 28, v.n, to, m);
            break;
        }
        // PC-1, C0 and D0 together; exchanged when C and D are swapped after it.
        selectbits(out->key, 64, e->pc1, 56, whole, makes(m, pc1skipped, step), m, step);
        memcpy(to,
               whole + 28 * ((v.kind == vald) != (makes(m, cdswapped, step) && m->variant == 0)),
               28 * sizeof(int));
        break;
    case valk: {
        int cd[56];
        int swapped = makes(m, cdswapped, step) && m->variant == 1;
        memcpy(cd, out->cd[v.n] + (swapped ? 28 : 0), 28 * sizeof(int));
        memcpy(cd + 28, out->cd[v.n] + (swapped ? 0 : 28), 28 * sizeof(int));
        selectbits(cd, 56, e->pc2, 48, to, makes(m, pc2skipped, step), m, step);
        break;
    }
    case vall:
    case valr:
        if (v.n == 0) {
            selectbits(out->block, 64, e->ip, 64, whole, makes(m, ipskipped, step), m, step);
            memcpy(to, whole + 32 * (v.kind - vall), 32 * sizeof(int));
        } else if (v.kind == vall) {
            memcpy(to, out->lr[i] + 32, 32 * sizeof(int));
        } else {
            for (int j = 0; j < 32; j++)
                to[j] = out->lr[i][j] ^ out->round[i].f[j];
        }
        break;
    case vale:
        selectbits(out->lr[i] + (makes(m, eofl, step) ? 0 : 32), 32, e->expansion, 48, to, 0, m,
                   step);
        break;
    case valek: {
        int key = out->round[i].key;
        if (makes(m, keysreversed, step))
            key = out->decrypt ? i + 1 : out->rounds - i;
        if (makes(m, wrongkey, step))
            key = m->variant;
        for (int j = 0; j < 48; j++)
            to[j] = out->round[i].e[j] ^ out->k[key - 1][j];
        break;
    }
    case valsbox:
        sboxlookup(e, out->round[i].ek + 6 * (v.box - 1), v.box - 1, to, m, step);
        break;
    case vals:
        break;  // the eight S-boxes' outputs, already in place
    case valf:
        if (makes(m, pskipped, step))
            memcpy(to, out->round[i].s, 32 * sizeof(int));
        else
            selectbits(out->round[i].s, 32, e->p, 32, to, 0, m, step);
        break;
    case valpre: {
        int swap = !makes(m, swapskipped, step);
        memcpy(to, out->lr[out->rounds] + 32 * swap, 32 * sizeof(int));
        memcpy(to + 32, out->lr[out->rounds] + 32 * !swap, 32 * sizeof(int));
        break;
    }
    default:
        selectbits(out->preoutput, 64, e->ipinverse, 64, to, makes(m, ipmskipped, step), m, step);
        break;
    }
}

void mistakenrun(const destables *e, const desrecord *right, const mistake *m,
                 const int *const *given, valueid target, desrecord *out)
{
    memcpy(out, right, sizeof *out);
    const int last = valueindex(right, target);
    for (int index = 0; index <= last; index++) {
        valueid v = valueat(out, index);
        if (index < last && given[index] != nullptr)
            memcpy(valuebits(out, v), given[index], valuesize(v.kind) * sizeof(int));
        else
            computevalue(e, m, v, out);
    }
}

// What the check says of mistake m.
static void mistakename(const desrecord *r, const mistake *m, int round, char *text, int size)
{
    static const char *const names[mistakekinds] = {
        "no mistake",
        "",
        "the shifts of another round",
        "one shift too many",
        "one shift too few",
        "C and D swapped",
        "PC-2 skipped",
        "PC-1 skipped",
        "IP skipped",
        "the final swap skipped",
        "inverse IP skipped",
        "row and column swapped in the S-box lookup",
        "the row taken from the middle bits",
        "E applied to L instead of R",
        "f without P",
        "",
        "bits numbered from the right",
    };
    if (m->kind == keysreversed)
        snprintf(text, size, "the round keys in %s order", r->decrypt ? "forward" : "reverse");
    else if (m->kind == wrongkey)
        snprintf(text, size, "XOR with K%d instead of K%d", m->variant, r->round[round - 1].key);
    else
        snprintf(text, size, "%s", names[m->kind]);
}

// How many forms mistake `kind` has in a run of `rounds` rounds.
static int variants(int kind, int rounds)
{
    if (kind == wrongkey)
        return rounds;
    return kind == shiftother || kind == cdswapped || kind == fromright ? 2 : 1;
}

// The round (1 to rounds) whose f the value depends on directly, or 0 for the others.
static int fround(valueid v)
{
    return v.kind == valek || v.kind == valsbox || v.kind == vals || v.kind == valf ||
                   (v.kind == valr && v.n > 0)
               ? v.n
               : 0;
}

int findmistake(const destables *e, const desrecord *right, const int *const *given, valueid target,
                const int *value, char *text, int size)
{
    const int n = valuesize(target.kind), round = fround(target);
    desrecord out;
    for (int kind = nomistake + 1; kind < mistakekinds; kind++) {
        for (int variant = 0; variant < variants(kind, right->rounds); variant++) {
            // Another round key: only in a round's f, once.
            if (kind == wrongkey && (round == 0 || variant + 1 == right->round[round - 1].key))
                continue;
            // Made everywhere (a rule learnt wrong), or once, in the value's own step.
            for (int once = kind == wrongkey; once < 2; once++) {
                mistake m = {kind, kind == wrongkey ? variant + 1 : variant,
                             once ? valuestep(right, target) : -1};
                mistakenrun(e, right, &m, given, target, &out);
                if (memcmp(valuebits(&out, target), value, n * sizeof(int)) == 0) {
                    mistakename(right, &m, round, text, size);
                    return 1;
                }
            }
        }
    }
    return 0;
}
