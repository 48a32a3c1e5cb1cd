// desprobe's verdict: every finding of sections 1 to 5 that matters, as a code with
// its parameters, most important first.
#include <string.h>

#include "probe.h"

const char *const verdictcodes[4] = {"standard", "other_tables", "weakened", "not_invertible"};

// clang-format off
const findinginfo findinginfos[findingcount] = {
    {"ip_not_permutation", nullptr, "repeated", "lost", {}, 0},
    {"inverse_ip_not_permutation", nullptr, "repeated", "lost", {}, 0},
    {"inverse_ip_not_inverse", nullptr, nullptr, nullptr,
     {"positions_wrong", "entry", "should_be", "is"}, 0},
    {"cipher_affine", nullptr, nullptr, nullptr, {"samples"}, 0},
    {"sboxes_affine", "boxes", nullptr, nullptr, {}, 0},
    {"few_key_bits", nullptr, nullptr, nullptr, {"key_bits"}, 1},
    {"p_not_permutation", nullptr, "repeated", "lost", {}, 0},
    {"e_leaves_out_bits", nullptr, "bits", nullptr, {}, 0},
    {"sbox_rows_not_permutations", "boxes", nullptr, nullptr, {}, 0},
    {"forms_collide", nullptr, "values", nullptr, {}, 0},
    {"pc2_repeats", nullptr, "repeated", nullptr, {"distinct"}, 0},
    {"pc1_repeats", nullptr, "repeated", nullptr, {}, 0},
    {"pc1_parity_bits", nullptr, "bits", nullptr, {}, 0},
    {"more_weak_keys", nullptr, nullptr, nullptr, {"weak", "involution", "semi_weak_pairs"}, 1},
    {"sboxes_fail_criteria", "boxes", nullptr, nullptr, {}, 0},
    {"hex_forms_not_binary", nullptr, "digits", nullptr, {}, 0},
};
// clang-format on

// A new finding of kind k at the end of the verdict, its parameters empty.
static finding *add(probeverdict *v, int kind)
{
    finding *x = &v->findings[v->nfindings++];
    memset(x, 0, sizeof *x);
    x->kind = kind;
    return x;
}

// A finding whose values are a table's values held twice and whose lost values are
// those it never holds.
static void adduse(probeverdict *v, int kind, const valueuse *u)
{
    finding *x = add(v, kind);
    memcpy(x->values, u->twice, sizeof u->twice);
    x->nvalues = u->ntwice;
    memcpy(x->lost, u->never, sizeof u->never);
    x->nlost = u->nnever;
}

// A finding naming the S-boxes b (0 to 7) for which flag[b] is set, when there are any.
static void addboxes(probeverdict *v, int kind, const int *flag)
{
    int n = 0;
    for (int b = 0; b < 8; b++)
        n += flag[b] != 0;
    if (n == 0)
        return;
    finding *x = add(v, kind);
    for (int b = 0; b < 8; b++)
        if (flag[b])
            x->boxes[x->nboxes++] = b + 1;
}

// Why decryption does not invert encryption, when it does not.
static void whynotinvertible(const probefacts *f, probeverdict *v)
{
    if (f->inverts)
        return;
    if (f->ipuse.ntwice > 0) {
        adduse(v, findingipnotpermutation, &f->ipuse);
    } else if (f->ipmuse.ntwice > 0) {
        adduse(v, findingipmnotpermutation, &f->ipmuse);
    } else {
        finding *x = add(v, findingipmnotinverse);
        x->numbers[0] = static_cast<unsigned long long>(f->ipwrong);
        x->numbers[1] = static_cast<unsigned long long>(f->ipfixentry);
        x->numbers[2] = static_cast<unsigned long long>(f->ipfixvalue);
        x->numbers[3] = static_cast<unsigned long long>(f->e.ipinverse[f->ipfixentry - 1]);
    }
}

// What weakens the cipher, most important first.
static void weaknesses(const probefacts *f, probeverdict *v)
{
    if (f->cipheraffine)
        add(v, findingcipheraffine)->numbers[0] = static_cast<unsigned long long>(f->samples);
    int flag[8];
    for (int b = 0; b < 8; b++)
        flag[b] = f->boxes[b].affine;
    addboxes(v, findingsboxaffine, flag);
    if (f->weak.nused < f->standardweak.nused) {
        finding *x = add(v, findingfewkeybits);
        x->numbers[0] = static_cast<unsigned long long>(f->weak.nused);
        x->standard[0] = static_cast<unsigned long long>(f->standardweak.nused);
    }
    if (f->puse.ntwice > 0)
        adduse(v, findingpnotpermutation, &f->puse);
    if (f->euse.nnever > 0) {
        finding *x = add(v, findingeleavesbits);
        memcpy(x->values, f->euse.never, sizeof f->euse.never);
        x->nvalues = f->euse.nnever;
    }
    for (int b = 0; b < 8; b++) {
        flag[b] = 0;
        for (int r = 0; r < 4; r++)
            flag[b] |= f->rowuse[b][r].ntwice > 0;
    }
    addboxes(v, findingsboxrows, flag);
    int shared[16], nshared = 0;
    for (int x = 0; x < 16; x++) {
        int same = 0;
        for (int y = 0; y < 16; y++)
            same += f->forms[0][y] == f->forms[0][x];
        if (same > 1)
            shared[nshared++] = x;
    }
    if (nshared > 0) {
        finding *x = add(v, findingformscollide);
        memcpy(x->values, shared, sizeof shared);
        x->nvalues = nshared;
    }
    if (f->pc2use.ntwice > 0) {
        finding *x = add(v, findingpc2repeats);
        memcpy(x->values, f->pc2use.twice, sizeof f->pc2use.twice);
        x->nvalues = f->pc2use.ntwice;
        x->numbers[0] = static_cast<unsigned long long>(f->pc2distinct);
    }
    if (f->pc1use.ntwice > 0) {
        finding *x = add(v, findingpc1repeats);
        memcpy(x->values, f->pc1use.twice, sizeof f->pc1use.twice);
        x->nvalues = f->pc1use.ntwice;
    }
    if (f->npc1parity > 0) {
        finding *x = add(v, findingpc1parity);
        memcpy(x->values, f->pc1parity, sizeof f->pc1parity);
        x->nvalues = f->npc1parity;
    }
    const weakkeys *w = &f->weak, *s = &f->standardweak;
    if (w->weak > s->weak || w->palindromic > s->palindromic || w->pairs > s->pairs) {
        finding *x = add(v, findingmoreweakkeys);
        x->numbers[0] = w->weak;
        x->numbers[1] = w->palindromic;
        x->numbers[2] = w->pairs;
        x->standard[0] = s->weak;
        x->standard[1] = s->palindromic;
        x->standard[2] = s->pairs;
    }
    for (int b = 0; b < 8; b++) {
        flag[b] = 0;
        for (int c = 0; c < criterioncount; c++)
            flag[b] |= !f->boxes[b].criteria[c].holds;
    }
    addboxes(v, findingcriteria, flag);
    if (!f->formsok[1]) {
        finding *x = add(v, findinghexforms);
        for (int d = 0; d < 16; d++)
            if (f->forms[1][d] != d)
                x->values[x->nvalues++] = d;
    }
}

void judge(const probefacts *f, probeverdict *v)
{
    v->nfindings = 0;
    whynotinvertible(f, v);
    weaknesses(f, v);
    v->kind = !f->inverts         ? verdictbroken
              : v->nfindings > 0  ? verdictweakened
              : f->standardtables ? verdictstandard
                                  : verdictothertables;
}
