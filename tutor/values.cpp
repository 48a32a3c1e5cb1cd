// The values of a run: one record per kind, read by every routine here instead of a
// switch over the kind.
#include <stdio.h>
#include <string.h>

#include "steps.h"
#include "tablelist.h"
#include "values.h"

namespace {

// The steps of DES that values belong to.
enum valuestage {
    stagekeys,   // PC-1 (number 0) and the key schedule rounds
    stageblock,  // IP (number 0) and the rounds' new halves
    stageround,  // a round's f, from E(R) to f
    stagefinal,  // the preoutput and the result
};

// One kind of value.
struct valuekindinfo {
    int kind;         // its valuekind: the catalogue is indexed by it
    int size, group;  // its bits, and how many to a group when it is shown
    int stage;        // a valuestage
    int lowest;       // its lowest number (0: C0, L0; 1: K1 and a round's values)
    int numbered;     // numbered up to the run's rounds; else one value (L0 R0, the result)
    int boxes;        // values to a step: 8 for the S-boxes' entries, else 1
    int joins;        // only its parts side by side (Cn Dn, L0 R0, S): never asked
    const char *tag;  // the letters of its name ("C", "CD"), or the name's form
    // Its name, its bits in the record, what it is made from and how, in words and as a plan.
    void (*name)(const desrecord *r, valueid v, char *text, int size);
    int *(*bits)(desrecord *r, valueid v);
    int (*inputs)(const desrecord *r, valueid v, valueid *in);
    void (*how)(const desrecord *r, valueid v, char *text, int size);
    void (*plan)(const destables *e, const desrecord *run, valueid v, stepplan *p);
};

// ---- Names ----

// Cn, Dn, Kn, Ln, Rn.
void numberedname(const desrecord * /*r*/, valueid v, char *text, int size);
// Cn Dn, L0 R0.
void halvesname(const desrecord * /*r*/, valueid v, char *text, int size);
// E(Ri): the round named by the R it takes.
void ename(const desrecord * /*r*/, valueid v, char *text, int size);
// E(Ri)+Kk, S(Ri,Kk), f(Ri,Kk): and by the round key it uses.
void keyedname(const desrecord *r, valueid v, char *text, int size);
// Sb(Ri,Kk).
void sboxname(const desrecord *r, valueid v, char *text, int size);
// R16 L16.
void preoutputname(const desrecord *r, valueid /*v*/, char *text, int size);
// Ciphertext or Plaintext.
void resultname(const desrecord *r, valueid /*v*/, char *text, int size);

// ---- Bits in the record ----

int *cbits(desrecord *r, valueid v) { return r->cd[v.n]; }
int *dbits(desrecord *r, valueid v) { return r->cd[v.n] + 28; }
int *kbits(desrecord *r, valueid v) { return r->k[v.n - 1]; }
int *ebits(desrecord *r, valueid v) { return r->round[v.n - 1].e; }
int *ekbits(desrecord *r, valueid v) { return r->round[v.n - 1].ek; }
int *sboxbits(desrecord *r, valueid v) { return r->round[v.n - 1].s + 4 * (v.box - 1); }
int *sbits(desrecord *r, valueid v) { return r->round[v.n - 1].s; }
int *fbits(desrecord *r, valueid v) { return r->round[v.n - 1].f; }
int *lbits(desrecord *r, valueid v) { return r->lr[v.n]; }
int *rbits(desrecord *r, valueid v) { return r->lr[v.n] + 32; }
int *preoutputbits(desrecord *r, valueid /*v*/) { return r->preoutput; }
int *resultbits(desrecord *r, valueid /*v*/) { return r->result; }

// ---- Inputs ----

int cdinputs(const desrecord * /*r*/, valueid v, valueid *in);
int kinputs(const desrecord * /*r*/, valueid v, valueid *in);
int cdhalvesinputs(const desrecord * /*r*/, valueid v, valueid *in);
int lrhalvesinputs(const desrecord * /*r*/, valueid v, valueid *in);
int einputs(const desrecord * /*r*/, valueid v, valueid *in);
int ekinputs(const desrecord *r, valueid v, valueid *in);
int sinputs(const desrecord * /*r*/, valueid v, valueid *in);
int finputs(const desrecord * /*r*/, valueid v, valueid *in);
int linputs(const desrecord * /*r*/, valueid v, valueid *in);
int rinputs(const desrecord * /*r*/, valueid v, valueid *in);
int preoutputinputs(const desrecord *r, valueid /*v*/, valueid *in);
int resultinputs(const desrecord * /*r*/, valueid /*v*/, valueid *in);

// ---- How, in words ----

void cdhow(const desrecord * /*r*/, valueid v, char *text, int size);
void khow(const desrecord * /*r*/, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, " with PC-2");
}
void joinhow(const desrecord * /*r*/, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, ", side by side");
}
void ehow(const desrecord * /*r*/, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, " with E");
}
void xorhow(const desrecord * /*r*/, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, " by xor");
}
void sboxhow(const desrecord * /*r*/, valueid v, char *text, int size);
void show(const desrecord * /*r*/, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, " with S1 to S8");
}
void fhow(const desrecord * /*r*/, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, " with P");
}
void lhow(const desrecord * /*r*/, valueid v, char *text, int size);
void rhow(const desrecord * /*r*/, valueid v, char *text, int size);
void preoutputhow(const desrecord *r, valueid /*v*/, char *text, int size);
void resulthow(const desrecord * /*r*/, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, " with inverse IP");
}

// ---- Plans ----

void cplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void dplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void kplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void eplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void ekplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void sboxplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void fplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void lplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void rplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void preoutputplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
void resultplan(const destables *e, const desrecord *run, valueid v, stepplan *p);
// A value that is its parts side by side, already in place in the record.
void joinplan(const destables *e, const desrecord *run, valueid v, stepplan *p);

// The catalogue, one record per kind, indexed by the kind.
constexpr valuekindinfo kinds[] = {
    {keyhalfc, 28, 7, stagekeys, 0, 1, 1, 0, "C", numberedname, cbits, cdinputs, cdhow, cplan},
    {keyhalfd, 28, 7, stagekeys, 0, 1, 1, 0, "D", numberedname, dbits, cdinputs, cdhow, dplan},
    {keyhalves, 56, 7, stagekeys, 0, 1, 1, 1, "CD", halvesname, cbits, cdhalvesinputs, joinhow,
     joinplan},
    {roundkey, 48, 6, stagekeys, 1, 1, 1, 0, "K", numberedname, kbits, kinputs, khow, kplan},
    {expandedhalf, 48, 6, stageround, 1, 1, 1, 0, "E", ename, ebits, einputs, ehow, eplan},
    {keyedexpansion, 48, 6, stageround, 1, 1, 1, 0, "E(R%d)+K%d", keyedname, ekbits, ekinputs,
     xorhow, ekplan},
    {sboxentry, 4, 4, stageround, 1, 1, 8, 0, "S", sboxname, sboxbits, sinputs, sboxhow, sboxplan},
    {sboxoutput, 32, 4, stageround, 1, 1, 1, 1, "S(R%d,K%d)", keyedname, sbits, sinputs, show,
     joinplan},
    {roundfunction, 32, 4, stageround, 1, 1, 1, 0, "f(R%d,K%d)", keyedname, fbits, finputs, fhow,
     fplan},
    {blockhalfl, 32, 4, stageblock, 0, 1, 1, 0, "L", numberedname, lbits, linputs, lhow, lplan},
    {blockhalfr, 32, 4, stageblock, 0, 1, 1, 0, "R", numberedname, rbits, rinputs, rhow, rplan},
    {initialhalves, 64, 4, stageblock, 0, 0, 1, 1, "LR", halvesname, lbits, lrhalvesinputs, joinhow,
     joinplan},
    {preoutputblock, 64, 4, stagefinal, 0, 0, 1, 0, "", preoutputname, preoutputbits,
     preoutputinputs, preoutputhow, preoutputplan},
    {resultblock, 64, 4, stagefinal, 0, 0, 1, 0, "", resultname, resultbits, resultinputs,
     resulthow, resultplan},
};

// The compiler checks the catalogue: one record per kind, each at its kind's place.
constexpr bool indexedbykind()
{
    for (int i = 0; i < valuekinds; i++)
        if (kinds[i].kind != i)
            return false;
    return true;
}
static_assert(sizeof kinds / sizeof kinds[0] == valuekinds, "one record per kind of value");
static_assert(indexedbykind(), "the records in the order of their kinds");

// The groups of values in DES's order: PC-1's, a key schedule round's, IP's, a round's,
// the end's.
enum valuegroupid { groupkeys0, groupkeys, groupblock0, groupround, groupfinal, groups };

// Whether a kind has values in a group.
constexpr bool ingroup(const valuekindinfo &k, int group)
{
    switch (group) {
    case groupkeys0:
        return k.stage == stagekeys && k.lowest == 0;
    case groupkeys:
        return k.stage == stagekeys && k.numbered;
    case groupblock0:
        return k.stage == stageblock && k.lowest == 0;
    case groupround:
        return k.stage == stageround || (k.stage == stageblock && k.numbered);
    default:
        return k.stage == stagefinal;
    }
}

// How many values a group holds, and where a kind's first value stands in it.
constexpr int groupsize(int group)
{
    int n = 0;
    for (const valuekindinfo &k : kinds)
        n += ingroup(k, group) ? k.boxes : 0;
    return n;
}
constexpr int groupplace(int kind, int group)
{
    int n = 0;
    for (int i = 0; i < kind; i++)
        n += ingroup(kinds[i], group) ? kinds[i].boxes : 0;
    return n;
}
static_assert(groupsize(groupkeys0) + groupsize(groupblock0) + groupsize(groupfinal) +
                      16 * (groupsize(groupkeys) + groupsize(groupround)) ==
                  mostvalues,
              "mostvalues holds every value of 16 rounds");

// The group of v: its number 0 puts a numbered kind in PC-1's or IP's group.
int groupof(valueid v)
{
    const valuekindinfo &k = kinds[v.kind];
    if (k.stage == stagekeys)
        return v.n == 0 ? groupkeys0 : groupkeys;
    if (k.stage == stageblock)
        return v.n == 0 ? groupblock0 : groupround;
    return k.stage == stageround ? groupround : groupfinal;
}

// Where group g with number n (a key schedule round, a round) begins in a run of
// `rounds` rounds.
int groupstart(int g, int n, int rounds)
{
    int keys = groupsize(groupkeys0) + rounds * groupsize(groupkeys);
    int block = keys + groupsize(groupblock0);
    switch (g) {
    case groupkeys0:
        return 0;
    case groupkeys:
        return groupsize(groupkeys0) + (n - 1) * groupsize(groupkeys);
    case groupblock0:
        return keys;
    case groupround:
        return block + (n - 1) * groupsize(groupround);
    default:
        return block + rounds * groupsize(groupround);
    }
}

// The kind of a record, checked: an id from outside may hold anything.
const valuekindinfo &kindof(int kind) { return kinds[kind >= 0 && kind < valuekinds ? kind : 0]; }

void numberedname(const desrecord * /*r*/, valueid v, char *text, int size)
{
    snprintf(text, size, "%s%d", kindof(v.kind).tag, v.n);
}

void halvesname(const desrecord * /*r*/, valueid v, char *text, int size)
{
    const char *tag = kindof(v.kind).tag;
    snprintf(text, size, "%c%d %c%d", tag[0], v.n, tag[1], v.n);
}

void ename(const desrecord * /*r*/, valueid v, char *text, int size)
{
    snprintf(text, size, "E(R%d)", v.n - 1);
}

void keyedname(const desrecord *r, valueid v, char *text, int size)
{
    snprintf(text, size, kindof(v.kind).tag, v.n - 1, r->round[(v.n - 1) & 15].key);
}

void sboxname(const desrecord *r, valueid v, char *text, int size)
{
    snprintf(text, size, "S%d(R%d,K%d)", v.box, v.n - 1, r->round[(v.n - 1) & 15].key);
}

void preoutputname(const desrecord *r, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, "R%d L%d", r->rounds, r->rounds);
}

void resultname(const desrecord *r, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, "%s", r->decrypt ? "Plaintext" : "Ciphertext");
}

int cdinputs(const desrecord * /*r*/, valueid v, valueid *in)
{
    if (v.n == 0)
        return 0;
    in[0] = {v.kind, v.n - 1, 0};
    return 1;
}

int kinputs(const desrecord * /*r*/, valueid v, valueid *in)
{
    in[0] = {keyhalfc, v.n, 0};
    in[1] = {keyhalfd, v.n, 0};
    return 2;
}

int cdhalvesinputs(const desrecord * /*r*/, valueid v, valueid *in)
{
    in[0] = {keyhalfc, v.n, 0};
    in[1] = {keyhalfd, v.n, 0};
    return 2;
}

int lrhalvesinputs(const desrecord * /*r*/, valueid v, valueid *in)
{
    in[0] = {blockhalfl, v.n, 0};
    in[1] = {blockhalfr, v.n, 0};
    return 2;
}

int einputs(const desrecord * /*r*/, valueid v, valueid *in)
{
    in[0] = {blockhalfr, v.n - 1, 0};
    return 1;
}

int ekinputs(const desrecord *r, valueid v, valueid *in)
{
    in[0] = {expandedhalf, v.n, 0};
    in[1] = {roundkey, r->round[(v.n - 1) & 15].key, 0};
    return 2;
}

int sinputs(const desrecord * /*r*/, valueid v, valueid *in)
{
    in[0] = {keyedexpansion, v.n, 0};
    return 1;
}

int finputs(const desrecord * /*r*/, valueid v, valueid *in)
{
    in[0] = {sboxoutput, v.n, 0};
    return 1;
}

int linputs(const desrecord * /*r*/, valueid v, valueid *in)
{
    if (v.n == 0)
        return 0;
    in[0] = {blockhalfr, v.n - 1, 0};
    return 1;
}

int rinputs(const desrecord * /*r*/, valueid v, valueid *in)
{
    if (v.n == 0)
        return 0;
    in[0] = {blockhalfl, v.n - 1, 0};
    in[1] = {roundfunction, v.n, 0};
    return 2;
}

int preoutputinputs(const desrecord *r, valueid /*v*/, valueid *in)
{
    in[0] = {blockhalfr, r->rounds, 0};
    in[1] = {blockhalfl, r->rounds, 0};
    return 2;
}

int resultinputs(const desrecord * /*r*/, valueid /*v*/, valueid *in)
{
    in[0] = {preoutputblock, 0, 0};
    return 1;
}

void cdhow(const desrecord * /*r*/, valueid v, char *text, int size)
{
    if (v.n == 0) {
        snprintf(text, size, "the key with PC-1");
        return;
    }
    int shifts = ksshifts(v.n - 1);
    snprintf(text, size, " with %d left shift%s", shifts, shifts == 1 ? "" : "s");
}

void sboxhow(const desrecord * /*r*/, valueid v, char *text, int size)
{
    snprintf(text, size, " with S%d (its bits %d to %d)", v.box, 6 * v.box - 5, 6 * v.box);
}

void lhow(const desrecord * /*r*/, valueid v, char *text, int size)
{
    snprintf(text, size, "%s", v.n == 0 ? "the block with IP" : ", as it is");
}

void rhow(const desrecord * /*r*/, valueid v, char *text, int size)
{
    snprintf(text, size, "%s", v.n == 0 ? "the block with IP" : " by xor");
}

void preoutputhow(const desrecord *r, valueid /*v*/, char *text, int size)
{
    snprintf(text, size, ", R%d then L%d", r->rounds, r->rounds);
}

// C or D (the half from bit `half` of C D): PC-1's half of the key, or the half before
// rotated left.
void halfplan(const destables *e, const desrecord *run, valueid v, int half, stepplan *p)
{
    if (v.n == 0) {
        planselect(p, tablepc1, e->pc1, 56, run->key, 64, half);
        return;
    }
    p->operation = steprotate;
    memcpy(p->input, run->cd[v.n - 1] + half, 28 * sizeof(int));
    p->inputsize = 28;
    p->shifts = ksshifts(v.n - 1);
}

void cplan(const destables *e, const desrecord *run, valueid v, stepplan *p)
{
    halfplan(e, run, v, 0, p);
}

void dplan(const destables *e, const desrecord *run, valueid v, stepplan *p)
{
    halfplan(e, run, v, 28, p);
}

void kplan(const destables *e, const desrecord *run, valueid v, stepplan *p)
{
    planselect(p, tablepc2, e->pc2, 48, run->cd[v.n], 56, 0);
}

void eplan(const destables *e, const desrecord *run, valueid v, stepplan *p)
{
    planselect(p, tablee, e->expansion, 48, run->lr[v.n - 1] + 32, 32, 0);
}

void ekplan(const destables * /*e*/, const desrecord *run, valueid v, stepplan *p)
{
    const desround *d = &run->round[v.n - 1];
    p->operation = stepxor;
    memcpy(p->input, d->e, 48 * sizeof(int));
    p->inputsize = 48;
    p->key = d->key;
}

void sboxplan(const destables * /*e*/, const desrecord *run, valueid v, stepplan *p)
{
    plansbox(p, v.box - 1, run->round[v.n - 1].ek + 6 * (v.box - 1));
}

void fplan(const destables *e, const desrecord *run, valueid v, stepplan *p)
{
    planselect(p, tablep, e->p, 32, run->round[v.n - 1].s, 32, 0);
}

void lplan(const destables *e, const desrecord *run, valueid v, stepplan *p)
{
    if (v.n == 0) {
        planselect(p, tableip, e->ip, 64, run->block, 64, 0);
        return;
    }
    p->operation = stepjoin;
    p->inputsize = 32;
    memcpy(p->input, run->lr[v.n - 1] + 32, 32 * sizeof(int));
}

void rplan(const destables *e, const desrecord *run, valueid v, stepplan *p)
{
    if (v.n == 0) {
        planselect(p, tableip, e->ip, 64, run->block, 64, 32);
        return;
    }
    p->operation = stepxor;
    p->inputsize = 32;
    memcpy(p->input, run->lr[v.n - 1], 32 * sizeof(int));
    memcpy(p->other, run->round[v.n - 1].f, 32 * sizeof(int));
}

void preoutputplan(const destables * /*e*/, const desrecord *run, valueid /*v*/, stepplan *p)
{
    p->operation = stepjoin;
    p->inputsize = 64;
    memcpy(p->input, run->lr[run->rounds] + 32, 32 * sizeof(int));
    memcpy(p->input + 32, run->lr[run->rounds], 32 * sizeof(int));
}

void resultplan(const destables *e, const desrecord *run, valueid /*v*/, stepplan *p)
{
    planselect(p, tableipm, e->ipinverse, 64, run->preoutput, 64, 0);
}

void joinplan(const destables * /*e*/, const desrecord *run, valueid v, stepplan *p)
{
    const valuekindinfo &k = kindof(v.kind);
    p->operation = stepjoin;
    p->inputsize = k.size;
    memcpy(p->input, k.bits(const_cast<desrecord *>(run), v), k.size * sizeof(int));
}

}  // namespace

int valuesize(int kind) { return kindof(kind).size; }

int valuegroup(int kind) { return kindof(kind).group; }

int *valuebits(desrecord *r, valueid v)
{
    const valuekindinfo &k = kindof(v.kind);
    return k.bits(r, v);
}

const int *valuebits(const desrecord *r, valueid v)
{
    return valuebits(const_cast<desrecord *>(r), v);
}

void valuename(const desrecord *r, valueid v, char *name, int size)
{
    const valuekindinfo &k = kindof(v.kind);
    k.name(r, v, name, size);
}

int valuecount(const desrecord *r)
{
    return groupstart(groupfinal, 0, r->rounds) + groupsize(groupfinal);
}

int valueindex(const desrecord *r, valueid v)
{
    int g = groupof(v);
    return groupstart(g, v.n, r->rounds) + groupplace(v.kind, g) +
           (v.kind == sboxentry ? v.box - 1 : 0);
}

valueid valueat(const desrecord *r, int index)
{
    // The group and its number, then the kind in it.
    const int rounds = r->rounds;
    int g = groupfinal, n = 0;
    if (index < groupstart(groupkeys, 1, rounds)) {
        g = groupkeys0;
    } else if (index < groupstart(groupblock0, 0, rounds)) {
        g = groupkeys;
        n = (index - groupstart(groupkeys, 1, rounds)) / groupsize(groupkeys) + 1;
    } else if (index < groupstart(groupround, 1, rounds)) {
        g = groupblock0;
    } else if (index < groupstart(groupfinal, 0, rounds)) {
        g = groupround;
        n = (index - groupstart(groupround, 1, rounds)) / groupsize(groupround) + 1;
    }
    int at = index - groupstart(g, n, rounds);
    for (const valuekindinfo &k : kinds)
        if (ingroup(k, g)) {
            if (at < k.boxes)
                return {k.kind, n, k.boxes > 1 ? at + 1 : 0};
            at -= k.boxes;
        }
    return {resultblock, 0, 0};
}

int valueinputs(const desrecord *r, valueid v, valueid *in)
{
    const valuekindinfo &k = kindof(v.kind);
    return k.inputs(r, v, in);
}

void valuehow(const desrecord *r, valueid v, char *text, int size)
{
    const valuekindinfo &k = kindof(v.kind);
    k.how(r, v, text, size);
}

int valuestep(const desrecord *r, valueid v)
{
    switch (groupof(v)) {
    case groupkeys0:
    case groupkeys:
        return v.n;
    case groupblock0:
    case groupround:
        return 17 + v.n;
    default:
        return 17 + r->rounds + 1;
    }
}

void valueplan(const destables *e, const desrecord *run, valueid v, stepplan *p)
{
    memset(p, 0, sizeof *p);
    const valuekindinfo &k = kindof(v.kind);
    k.plan(e, run, v, p);
}

int valueselected(const desrecord *r, const valueselection *sel, valueid v)
{
    const valuekindinfo &k = kindof(v.kind);
    if (k.joins)
        return 0;
    const int key = k.stage == stagekeys;
    const int step = valuestep(r, v);
    switch (sel->drill) {
    case drillkeys:
        return key;
    case drillround:
        return !key && v.n > 0 && step == 17 + (sel->round > 0 ? sel->round : 1) &&
               groupof(v) == groupround;
    case drillsbox:
        return v.kind == sboxentry && (sel->round == 0 || v.n == sel->round);
    default:
        break;
    }
    if (sel->keys)
        return key;
    if (sel->round > 0)
        return key ? v.n == r->round[sel->round - 1].key : step == 17 + sel->round;
    return 1;
}
