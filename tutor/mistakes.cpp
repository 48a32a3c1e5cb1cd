// The usual mistakes of a computation of DES by hand, one record each. A run is
// computed again value by value in DES's order from the values' plans, with one mistake
// made where it applies and a person's values taken where they are given.
#include <stdio.h>
#include <string.h>

#include "mistakes.h"
#include "standard.h"
#include "steps.h"
#include "tablelist.h"

namespace {

// What a search for the mistake behind a value knows.
struct mistakesearch {
    const destables *e;
    const desrecord *right;
    valueid target;
    const int *value;
};

// The ways a mistake is tried.
enum mistakeform {
    asrule = 1,  // made in every step
    asslip = 2,  // made once, in the target's step
};

// One mistake.
struct mistakeinfo {
    int kind;           // its mistakekind: the catalogue is indexed by it
    int forms;          // how it is tried: asrule, asslip or both
    const char *code;   // for programs that read a report
    const char *title;  // the mistake in general
    // How many variants it has in a search (null: one), and whether variant m->variant
    // is worth trying there (null: always).
    int (*variants)(const mistakesearch *s);
    int (*applies)(const mistakesearch *s, const mistake *m);
    // How it changes the plan of value v in a step where it is made (null: it does not).
    void (*alter)(const destables *e, const mistake *m, const desrecord *out, valueid v,
                  stepplan *p);
    // How it writes a value down, its own inverse (null: as it is).
    void (*written)(const mistake *m, int *bits, int n);
    // For a mistake that needs no run: whether it gives the target's value (null: run it).
    int (*gives)(const mistakesearch *s, const mistake *m);
    // Its words: the phrase (with %s for what detail fills in), what fills it in (null:
    // nothing), and the check's sentence (with %s for the phrase; null: the usual one).
    const char *phrase;
    void (*detail)(const destables *e, const desrecord *r, const mistake *m, char *text, int size);
    const char *sentence;
};

// ---- Where a mistake applies ----

// The tables a table mistake names, by its variant: those laid out in rows and columns.
const int laidout[] = {tableip, tableipm, tablepc1, tablepc2, tablee, tablep};
const int nlaidout = sizeof laidout / sizeof laidout[0];

// The round (1 to rounds) of the target's step, or 0 for the key schedule and the end.
int targetround(const mistakesearch *s)
{
    int round = valuestep(s->right, s->target) - 17;
    return round >= 1 && round <= s->right->rounds ? round : 0;
}

int tworeadings(const mistakesearch * /*s*/) { return 2; }
int laidouttables(const mistakesearch * /*s*/) { return nlaidout; }
int everyroundkey(const mistakesearch *s) { return s->right->rounds; }
int everyvalue(const mistakesearch *s) { return valuecount(s->right); }
int everydigit(const mistakesearch *s) { return valuesize(s->target.kind) / 4; }

// The tables (IP to S8) that differ from the standard's, into list; their number.
int differinglist(const destables *e, int *list)
{
    int n = 0;
    for (int t = tableip; t <= tables1 + 7; t++)
        if (tabledifferences(e, nullptr, t) > 0)
            list[n++] = t;
    return n;
}

int differing(const mistakesearch *s)
{
    int list[tablecount];
    return differinglist(s->e, list);
}

// Another round key: only in a round, and not the one the round uses.
int otherkeyapplies(const mistakesearch *s, const mistake *m)
{
    int round = targetround(s);
    return round > 0 && m->variant + 1 != s->right->round[round - 1].key;
}

// The inverse of a table of n entries: entry j of it is the position of j + 1 in the
// table. 1 when every position 1 to n stands in it once, else 0.
int inverted(const int *t, int n, int *inverse)
{
    for (int j = 0; j < n; j++)
        inverse[j] = 0;
    for (int k = 0; k < n; k++) {
        if (t[k] < 1 || t[k] > n || inverse[t[k] - 1] != 0)
            return 0;
        inverse[t[k] - 1] = k + 1;
    }
    return 1;
}

// The entries of a laid-out table as e holds them.
void entriesof(const destables *e, int table, int *entries)
{
    tableentries(e, nullptr, table, entries);
}

int invertible(const mistakesearch *s, const mistake *m)
{
    int entries[64], inverse[64];
    int table = laidout[m->variant];
    entriesof(s->e, table, entries);
    return inverted(entries, tableinfos[table].size, inverse);
}

// ---- How a mistake changes a step ----

// The plan's selection by a table read another way: its entries in increasing order
// (the table skipped), read from the right, down the columns, inverted.
void sortentries(stepplan *p)
{
    for (int j = 1; j < p->count; j++)
        for (int i = j; i > 0 && p->entries[i - 1] > p->entries[i]; i--) {
            int x = p->entries[i];
            p->entries[i] = p->entries[i - 1];
            p->entries[i - 1] = x;
        }
}

// Skip the table `table` where the plan selects with it.
void skip(stepplan *p, int table)
{
    if (p->operation == stepselect && p->table == table)
        sortentries(p);
}

void keysreversedalter(const destables * /*e*/, const mistake * /*m*/, const desrecord *out,
                       valueid v, stepplan *p)
{
    if (v.kind == keyedexpansion)
        p->key = out->decrypt ? v.n : out->rounds + 1 - v.n;
}

void shiftsotheralter(const destables * /*e*/, const mistake *m, const desrecord * /*out*/,
                      valueid v, stepplan *p)
{
    if (p->operation == steprotate)
        p->shifts = ksshifts((m->variant ? v.n + 14 : v.n) % 16);
}

void shiftmorealter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                    valueid /*v*/, stepplan *p)
{
    if (p->operation == steprotate)
        p->shifts++;
}

void shiftfeweralter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                     valueid /*v*/, stepplan *p)
{
    if (p->operation == steprotate)
        p->shifts--;
}

void cdswappedalter(const destables * /*e*/, const mistake *m, const desrecord * /*out*/,
                    valueid /*v*/, stepplan *p)
{
    if (p->operation != stepselect)
        return;
    if (m->variant == 0 && p->table == tablepc1) {
        p->swapout = 1;
    } else if (m->variant == 1 && p->table == tablepc2) {
        int cd[56];
        memcpy(cd, p->input, sizeof cd);
        memcpy(p->input, cd + 28, 28 * sizeof(int));
        memcpy(p->input + 28, cd, 28 * sizeof(int));
    }
}

void pc2skippedalter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                     valueid /*v*/, stepplan *p)
{
    skip(p, tablepc2);
}

void pc1skippedalter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                     valueid /*v*/, stepplan *p)
{
    skip(p, tablepc1);
}

void ipskippedalter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                    valueid /*v*/, stepplan *p)
{
    skip(p, tableip);
}

void ipinverseskippedalter(const destables * /*e*/, const mistake * /*m*/,
                           const desrecord * /*out*/, valueid /*v*/, stepplan *p)
{
    skip(p, tableipm);
}

void pskippedalter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                   valueid /*v*/, stepplan *p)
{
    skip(p, tablep);
}

void swapskippedalter(const destables * /*e*/, const mistake * /*m*/, const desrecord *out,
                      valueid v, stepplan *p)
{
    if (v.kind != preoutputblock)
        return;
    memcpy(p->input, out->lr[out->rounds], 64 * sizeof(int));
}

void rowcolumnalter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                    valueid /*v*/, stepplan *p)
{
    p->transposed = p->operation == stepsbox;
}

// The S-box's row from the six input bits r0 and r1, its column from c0 to c3.
void sboxbits(stepplan *p, int r0, int r1, const int *columns)
{
    if (p->operation != stepsbox)
        return;
    p->rowbits[0] = r0;
    p->rowbits[1] = r1;
    if (columns != nullptr)
        memcpy(p->columnbits, columns, 4 * sizeof(int));
}

void rowfrommiddlealter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                        valueid /*v*/, stepplan *p)
{
    static const int outer[4] = {0, 1, 4, 5};
    sboxbits(p, 2, 3, outer);
}

void rowfromfirsttwoalter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                          valueid /*v*/, stepplan *p)
{
    static const int last[4] = {2, 3, 4, 5};
    sboxbits(p, 0, 1, last);
}

void rowbitsreversedalter(const destables * /*e*/, const mistake * /*m*/, const desrecord * /*out*/,
                          valueid /*v*/, stepplan *p)
{
    sboxbits(p, 5, 0, nullptr);
}

void columnneighbouralter(const destables * /*e*/, const mistake *m, const desrecord * /*out*/,
                          valueid /*v*/, stepplan *p)
{
    if (p->operation == stepsbox)
        p->columnoffset = m->variant ? 1 : -1;
}

void expandedleftalter(const destables * /*e*/, const mistake * /*m*/, const desrecord *out,
                       valueid v, stepplan *p)
{
    if (v.kind == expandedhalf)
        memcpy(p->input, out->lr[v.n - 1], 32 * sizeof(int));
}

void otherroundkeyalter(const destables * /*e*/, const mistake *m, const desrecord * /*out*/,
                        valueid v, stepplan *p)
{
    if (v.kind == keyedexpansion)
        p->key = m->variant + 1;
}

void bitsfromrightalter(const destables * /*e*/, const mistake *m, const desrecord * /*out*/,
                        valueid /*v*/, stepplan *p)
{
    if (p->operation != stepselect)
        return;
    for (int j = 0; j < p->count; j++)
        p->entries[j] = p->inputsize + 1 - p->entries[j];
    if (m->variant == 1)
        for (int j = 0; j < p->count / 2; j++) {
            int x = p->entries[j];
            p->entries[j] = p->entries[p->count - 1 - j];
            p->entries[p->count - 1 - j] = x;
        }
}

void notcumulativealter(const destables * /*e*/, const mistake * /*m*/, const desrecord *out,
                        valueid v, stepplan *p)
{
    if (p->operation != steprotate)
        return;
    memcpy(p->input, out->cd[0] + (v.kind == keyhalfc ? 0 : 28), 28 * sizeof(int));
    p->shifts = ksshifts(v.n - 1);
}

void tablecolumnsalter(const destables * /*e*/, const mistake *m, const desrecord * /*out*/,
                       valueid /*v*/, stepplan *p)
{
    const int table = laidout[m->variant];
    if (p->operation != stepselect || p->table != table)
        return;
    // Entry k read down the columns: row k mod rows of column k / rows.
    const int columns = tableinfos[table].columns, rows = p->count / columns;
    int byrow[64];
    memcpy(byrow, p->entries, p->count * sizeof(int));
    for (int k = 0; k < p->count; k++)
        p->entries[k] = byrow[(k % rows) * columns + k / rows];
}

void tableinvertedalter(const destables * /*e*/, const mistake *m, const desrecord * /*out*/,
                        valueid /*v*/, stepplan *p)
{
    int inverse[64];
    if (p->operation == stepselect && p->table == laidout[m->variant] &&
        inverted(p->entries, p->count, inverse))
        memcpy(p->entries, inverse, p->count * sizeof(int));
}

void standardtablealter(const destables *e, const mistake *m, const desrecord * /*out*/,
                        valueid /*v*/, stepplan *p)
{
    int list[tablecount];
    if (m->variant >= differinglist(e, list))
        return;
    const int table = list[m->variant];
    if (p->operation == stepselect && p->table == table)
        standardentries(table, p->entries);
    else if (p->operation == stepsbox && p->box == table - tables1)
        p->standardbox = 1;
}

// ---- How a mistake writes a value ----

void reversewritten(const mistake * /*m*/, int *bits, int n)
{
    for (int j = 0; j < n / 2; j++) {
        int x = bits[j];
        bits[j] = bits[n - 1 - j];
        bits[n - 1 - j] = x;
    }
}

void groupsreversedwritten(const mistake *m, int *bits, int n)
{
    for (int j = 0; j + 4 <= n; j += 4)
        reversewritten(m, bits + j, 4);
}

// ---- Mistakes that need no run ----

// The value is the right value of another value of the same size, of more than 4 bits
// (any S-box output is some other S-box's).
int otherfieldgives(const mistakesearch *s, const mistake *m)
{
    const int n = valuesize(s->target.kind);
    valueid other = valueat(s->right, m->variant);
    return n > 4 && valuesize(other.kind) == n && m->variant != valueindex(s->right, s->target) &&
           memcmp(valuebits(s->right, other), s->value, n * sizeof(int)) == 0;
}

// The value differs from the right one in just the digit m->variant, and has more than one.
int copyingslipgives(const mistakesearch *s, const mistake *m)
{
    const int n = valuesize(s->target.kind);
    const int *right = valuebits(s->right, s->target);
    if (n <= 4)
        return 0;
    for (int j = 0; j < n; j++)
        if (j / 4 != m->variant && right[j] != s->value[j])
            return 0;
    return memcmp(right + 4 * m->variant, s->value + 4 * m->variant, 4 * sizeof(int)) != 0;
}

// ---- Words ----

void keysdirection(const destables * /*e*/, const desrecord *r, const mistake * /*m*/, char *text,
                   int size)
{
    snprintf(text, size, "%s", r->decrypt ? "forward" : "reverse");
}

void keynumbers(const destables * /*e*/, const desrecord *r, const mistake *m, char *text, int size)
{
    int round = valuestep(r, m->target) - 17;
    snprintf(text, size, "K%d instead of K%d", m->variant + 1, r->round[(round - 1) & 15].key);
}

void laidoutname(const destables * /*e*/, const desrecord * /*out*/, const mistake *m, char *text,
                 int size)
{
    snprintf(text, size, "%s", tableinfos[laidout[m->variant]].name);
}

void differingname(const destables *e, const desrecord * /*out*/, const mistake *m, char *text,
                   int size)
{
    int list[tablecount];
    int n = differinglist(e, list);
    snprintf(text, size, "%s", m->variant < n ? tableinfos[list[m->variant]].name : "?");
}

void sideword(const destables * /*e*/, const desrecord * /*out*/, const mistake *m, char *text,
              int size)
{
    snprintf(text, size, "%s", m->variant ? "right" : "left");
}

void fieldname(const destables * /*e*/, const desrecord *r, const mistake *m, char *text, int size)
{
    valuename(r, valueat(r, m->variant), text, size);
}

// The catalogue, one record per mistake, indexed by the mistake, in the order they are
// tried.
constexpr mistakeinfo mistakes[] = {
    {nomistake, 0, "none", "no mistake", nullptr, nullptr, nullptr, nullptr, nullptr, "no mistake",
     nullptr, nullptr},
    {keysreversed, asrule | asslip, "keys-reversed", "the round keys in reverse order", nullptr,
     nullptr, keysreversedalter, nullptr, nullptr, "the round keys in %s order", keysdirection,
     nullptr},
    {shiftsother, asrule | asslip, "shifts-other-round", "the shifts of another round", tworeadings,
     nullptr, shiftsotheralter, nullptr, nullptr, "the shifts of another round", nullptr, nullptr},
    {shiftmore, asrule | asslip, "shift-more", "one shift too many", nullptr, nullptr,
     shiftmorealter, nullptr, nullptr, "one shift too many", nullptr, nullptr},
    {shiftfewer, asrule | asslip, "shift-fewer", "one shift too few", nullptr, nullptr,
     shiftfeweralter, nullptr, nullptr, "one shift too few", nullptr, nullptr},
    {cdswapped, asrule | asslip, "c-d-swapped", "C and D swapped", tworeadings, nullptr,
     cdswappedalter, nullptr, nullptr, "C and D swapped", nullptr, nullptr},
    {pc2skipped, asrule | asslip, "pc2-skipped", "PC-2 skipped", nullptr, nullptr, pc2skippedalter,
     nullptr, nullptr, "PC-2 skipped", nullptr, nullptr},
    {pc1skipped, asrule | asslip, "pc1-skipped", "PC-1 skipped", nullptr, nullptr, pc1skippedalter,
     nullptr, nullptr, "PC-1 skipped", nullptr, nullptr},
    {ipskipped, asrule | asslip, "ip-skipped", "IP skipped", nullptr, nullptr, ipskippedalter,
     nullptr, nullptr, "IP skipped", nullptr, nullptr},
    {swapskipped, asrule | asslip, "swap-skipped", "the final swap skipped", nullptr, nullptr,
     swapskippedalter, nullptr, nullptr, "the final swap skipped", nullptr, nullptr},
    {ipinverseskipped, asrule | asslip, "inverse-ip-skipped", "inverse IP skipped", nullptr,
     nullptr, ipinverseskippedalter, nullptr, nullptr, "inverse IP skipped", nullptr, nullptr},
    {rowcolumnswapped, asrule | asslip, "row-column-swapped",
     "row and column swapped in the S-box lookup", nullptr, nullptr, rowcolumnalter, nullptr,
     nullptr, "row and column swapped in the S-box lookup", nullptr, nullptr},
    {rowfrommiddle, asrule | asslip, "row-from-middle", "the row taken from the middle bits",
     nullptr, nullptr, rowfrommiddlealter, nullptr, nullptr, "the row taken from the middle bits",
     nullptr, nullptr},
    {expandedleft, asrule | asslip, "e-of-l", "E applied to L instead of R", nullptr, nullptr,
     expandedleftalter, nullptr, nullptr, "E applied to L instead of R", nullptr, nullptr},
    {pskipped, asrule | asslip, "p-skipped", "f without P", nullptr, nullptr, pskippedalter,
     nullptr, nullptr, "f without P", nullptr, nullptr},
    {otherroundkey, asslip, "other-round-key", "XOR with another round key", everyroundkey,
     otherkeyapplies, otherroundkeyalter, nullptr, nullptr, "XOR with %s", keynumbers, nullptr},
    {bitsfromright, asrule | asslip, "bits-from-right", "bits numbered from the right", tworeadings,
     nullptr, bitsfromrightalter, nullptr, nullptr, "bits numbered from the right", nullptr,
     nullptr},
    {shiftsnotcumulative, asrule | asslip, "shifts-not-cumulative",
     "each round's shifts applied to C0 and D0", nullptr, nullptr, notcumulativealter, nullptr,
     nullptr, "each round's shifts applied to C0 and D0", nullptr, nullptr},
    {tablecolumns, asrule | asslip, "table-read-down-columns", "a table read down its columns",
     laidouttables, nullptr, tablecolumnsalter, nullptr, nullptr,
     "%s read down its columns, not along its rows", laidoutname, nullptr},
    {tableinverted, asrule | asslip, "table-inverted", "a table applied the other way round",
     laidouttables, invertible, tableinvertedalter, nullptr, nullptr,
     "%s applied the other way round (its inverse)", laidoutname, nullptr},
    {standardtable, asrule | asslip, "standard-table",
     "the standard's table where these tables differ", differing, nullptr, standardtablealter,
     nullptr, nullptr, "the standard's %s", differingname,
     "Your value is what %s gives: these tables differ from it."},
    {rowfromfirsttwo, asrule | asslip, "row-from-bits-1-2", "the S-box row taken from bits 1 and 2",
     nullptr, nullptr, rowfromfirsttwoalter, nullptr, nullptr,
     "the S-box row taken from bits 1 and 2", nullptr, nullptr},
    {rowbitsreversed, asrule | asslip, "row-bits-reversed", "the S-box row's bits in reverse order",
     nullptr, nullptr, rowbitsreversedalter, nullptr, nullptr,
     "the S-box row read as bits 6 and 1, not 1 and 6", nullptr, nullptr},
    {columnneighbour, asrule | asslip, "column-neighbour",
     "the S-box entry one column beside the right one", tworeadings, nullptr, columnneighbouralter,
     nullptr, nullptr, "the S-box entry one column to the %s", sideword, nullptr},
    {bitsreversed, asrule | asslip, "bits-reversed", "the bits written back to front", nullptr,
     nullptr, nullptr, reversewritten, nullptr, "the bits written back to front", nullptr, nullptr},
    {groupsreversed, asrule | asslip, "groups-reversed",
     "each group of 4 bits written back to front", nullptr, nullptr, nullptr, groupsreversedwritten,
     nullptr, "each group of 4 bits written back to front", nullptr, nullptr},
    {otherfield, asslip, "other-value", "the right value of another value", everyvalue, nullptr,
     nullptr, nullptr, otherfieldgives, "the right value of %s", fieldname, "Your value is %s."},
    {copyingslip, asslip, "copying-slip", "one digit copied wrongly", everydigit, nullptr, nullptr,
     nullptr, copyingslipgives, "one digit copied wrongly", nullptr,
     "One digit differs from the right value: a copying slip?"},
};

// The compiler checks the catalogue: one record per mistake, each at its kind's place.
constexpr bool indexedbykind()
{
    for (int i = 0; i < mistakekinds; i++)
        if (mistakes[i].kind != i)
            return false;
    return true;
}
static_assert(sizeof mistakes / sizeof mistakes[0] == mistakekinds, "one record per mistake");
static_assert(indexedbykind(), "the records in the order of their mistakes");

const mistakeinfo &mistakeof(int kind)
{
    return mistakes[kind >= 0 && kind < mistakekinds ? kind : 0];
}

// Whether mistake m is made in step `step`.
int makes(const mistake *m, int step) { return m->step < 0 || m->step == step; }

}  // namespace

void mistakenrun(const destables *e, const desrecord *right, const mistake *m,
                 const int *const *given, valueid target, desrecord *out)
{
    const mistakeinfo &info = mistakeof(m->kind);
    memcpy(out, right, sizeof *out);
    const int last = valueindex(right, target);
    for (int index = 0; index <= last; index++) {
        valueid v = valueat(out, index);
        const int n = valuesize(v.kind);
        int *bits = valuebits(out, v);
        if (index < last && given[index] != nullptr) {
            memcpy(bits, given[index], n * sizeof(int));
            // Written wrongly as a rule: the value as the person had it before writing it.
            if (info.written != nullptr && m->step < 0)
                info.written(m, bits, n);
            continue;
        }
        stepplan p;
        valueplan(e, out, v, &p);
        if (info.alter != nullptr && makes(m, valuestep(out, v)))
            info.alter(e, m, out, v, &p);
        carryout(e, out, &p, n, bits);
    }
    if (info.written != nullptr)
        info.written(m, valuebits(out, target), valuesize(target.kind));
}

int findmistake(const destables *e, const desrecord *right, const int *const *given, valueid target,
                const int *value, mistake *found)
{
    const mistakesearch s = {e, right, target, value};
    const int n = valuesize(target.kind);
    static desrecord out;
    // A value that follows from the values given, made without a mistake, needs none.
    const mistake none = {nomistake, 0, -1, target};
    mistakenrun(e, right, &none, given, target, &out);
    if (memcmp(valuebits(&out, target), value, n * sizeof(int)) == 0)
        return 0;
    for (int kind = nomistake + 1; kind < mistakekinds; kind++) {
        const mistakeinfo &info = mistakes[kind];
        const int variants = info.variants != nullptr ? info.variants(&s) : 1;
        for (int variant = 0; variant < variants; variant++)
            for (int form = asrule; form <= asslip; form <<= 1) {
                mistake m = {kind, variant, form == asslip ? valuestep(right, target) : -1, target};
                if ((info.forms & form) == 0 || (info.applies != nullptr && !info.applies(&s, &m)))
                    continue;
                int gives = 0;
                if (info.gives != nullptr) {
                    gives = info.gives(&s, &m);
                } else {
                    mistakenrun(e, right, &m, given, target, &out);
                    gives = memcmp(valuebits(&out, target), value, n * sizeof(int)) == 0;
                }
                if (gives) {
                    *found = m;
                    return 1;
                }
            }
    }
    return 0;
}

void mistakephrase(const destables *e, const desrecord *r, const mistake *m, char *text, int size)
{
    const mistakeinfo &info = mistakeof(m->kind);
    char detail[64] = "";
    if (info.detail != nullptr)
        info.detail(e, r, m, detail, sizeof detail);
    snprintf(text, size, info.phrase, detail);
}

void mistakesentence(const destables *e, const desrecord *r, const mistake *m, char *text, int size)
{
    const mistakeinfo &info = mistakeof(m->kind);
    char phrase[80];
    mistakephrase(e, r, m, phrase, sizeof phrase);
    snprintf(text, size,
             info.sentence != nullptr ? info.sentence : "A usual mistake gives your value: %s.",
             phrase);
}

const char *mistaketitle(int kind) { return mistakeof(kind).title; }

const char *mistakecode(int kind) { return mistakeof(kind).code; }
