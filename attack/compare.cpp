// The loaded tables against the standard's for an attack.
#include "compare.h"

#include <cmath>
#include <cstring>

#include "standard.h"

namespace {

const double searchseconds = 60;  // the most a search takes, as the attacks search
const double freeseconds = 20;    // the most each search with no condition on the ends takes

// The view of the standard tables.
const cipherview *standardview()
{
    static cipherview v;
    static int made = 0;
    if (!made) {
        destables e;
        standardstate(&e);
        viewmake(&e, &v);
        made = 1;
    }
    return &v;
}

// Whether the S-boxes, E and P of v are the standard's.
int samecipherfunction(const cipherview *v, const cipherview *s)
{
    return memcmp(v->sbox, s->sbox, sizeof v->sbox) == 0 &&
           memcmp(v->tables.expansion, s->tables.expansion, sizeof v->tables.expansion) == 0 &&
           memcmp(v->tables.p, s->tables.p, sizeof v->tables.p) == 0;
}

// The steps of characteristic c on the tables of `on` whose entry differs on `other`,
// and c's probability on `on`.
double characteristicon(const cipherview *on, const cipherview *other, const characteristic *c,
                        std::vector<stepchange> *changes)
{
    double p = 1;
    for (int i = 0; i < c->rounds; i++) {
        boxstep steps[8];
        int n = characteristicsteps(on, c, i, steps);
        for (int k = 0; k < n; k++) {
            const boxstep &s = steps[k];
            p *= s.count / 64.0;
            int there = other->ddt[s.sbox][s.in][s.out];
            if (there != s.count)
                changes->push_back({i + 1, s, there});
        }
    }
    return p;
}

// The same for a trail: its |bias| on `on`.
double trailon(const cipherview *on, const cipherview *other, const lineartrail *t,
               std::vector<stepchange> *changes)
{
    double correlation = 1;
    for (int i = 0; i < t->rounds; i++) {
        boxstep steps[8];
        int n = trailsteps(on, t, i, steps);
        for (int k = 0; k < n; k++) {
            const boxstep &s = steps[k];
            correlation *= (s.count - 32) / 32.0;
            int there = other->lat[s.sbox][s.in][s.out];
            if (there != s.count)
                changes->push_back({i + t->first, s, there});
        }
    }
    return std::fabs(correlation) / 2;
}

// The standard tables' best for the attack, searched as the attack searches: the
// characteristics of N-3 rounds, the approximation of all the rounds (Algorithm 1),
// or of rounds 2 to N-1 with one S-box at each end, failing that of rounds 1 to N-1
// read backwards (Algorithm 2).
int standardbest(const attackresult *r, tablecomparison *out)
{
    const cipherview *s = standardview();
    searchlimits limits = {searchseconds, {nullptr, nullptr}};
    searchend end;
    if (!out->linear) {
        differentialquery q = {r->rounds - 3, 1, 1, 0};
        std::vector<characteristic> found;
        if (!differentialsearch(s, &q, nullptr, &limits, &found, &end))
            return 0;
        out->standardcharacteristic = found[0];
        return 1;
    }
    if (r->method == byalgorithm1) {
        linearquery q = anytrail(r->rounds);
        out->standardtrail.first = 1;
        return linearsearch(s, &q, nullptr, &limits, &out->standardtrail, &end);
    }
    linearquery both = {r->rounds - 2, 255, 1, 255, 1, 0};
    if (linearsearch(s, &both, nullptr, &limits, &out->standardtrail, &end)) {
        out->standardtrail.first = 2;
        return 1;
    }
    linearquery one = {r->rounds - 1, 255, 1, 255, 8, 0};
    lineartrail t;
    if (!linearsearch(s, &one, nullptr, &limits, &t, &end))
        return 0;
    out->standardtrail = linearreversed(&t);
    out->standardtrail.first = 1;
    return 1;
}

// The best characteristic or trail of `rounds` rounds with no condition on its ends on
// the tables of v, within freeseconds: its probability or |bias|, -1 when none was found;
// *proven whether the search ended.
double freebest(const cipherview *v, int linear, int rounds, characteristic *c, lineartrail *t,
                int *proven)
{
    searchlimits limits = {freeseconds, {nullptr, nullptr}};
    searchend end;
    if (linear) {
        linearquery q = anytrail(rounds);
        int found = linearsearch(v, &q, nullptr, &limits, t, &end);
        *proven = end.proven;
        return found ? std::fabs(t->correlation) / 2 : -1;
    }
    differentialquery q = {rounds, 1, 0, 0};
    std::vector<characteristic> found;
    int any = differentialsearch(v, &q, nullptr, &limits, &found, &end);
    *proven = end.proven;
    if (!any)
        return -1;
    *c = found[0];
    return c->p;
}

// The best of the attack's rounds with no condition on the ends, on both tables.
void freecomparison(const cipherview *v, const attackresult *r, tablecomparison *out)
{
    const cipherview *s = standardview();
    int rounds = out->linear ? r->trails[0].rounds : r->characteristics[0].rounds;
    characteristic c;
    lineartrail t;
    int standardproven, hereproven;
    double standard = freebest(s, out->linear, rounds, &c, &t, &standardproven);
    double here =
        freebest(v, out->linear, rounds, &out->freecharacteristic, &out->freetrail, &hereproven);
    if (standard < 0 || here < 0)
        return;
    out->free = 1;
    out->freerounds = rounds;
    out->freeproven = standardproven && hereproven;
    out->freestandard = standard;
    out->freehere = here;
    out->freetrail.first = 1;
    if (out->linear)
        trailon(v, s, &out->freetrail, &out->freeopened);
    else
        characteristicon(v, s, &out->freecharacteristic, &out->freeopened);
}

}  // namespace

int comparewithstandard(const cipherview *v, const attackresult *r, tablecomparison *out)
{
    const cipherview *s = standardview();
    out->linear = r->method == byalgorithm1 || r->method == byalgorithm2;
    if (samecipherfunction(v, s) || r->method == byalgebra ||
        (out->linear ? r->trails.empty() : r->characteristics.empty()) || !standardbest(r, out))
        return 0;
    out->carriesover =
        memcmp(v->tables.expansion, s->tables.expansion, sizeof v->tables.expansion) == 0 &&
        memcmp(v->tables.p, s->tables.p, sizeof v->tables.p) == 0;
    std::vector<stepchange> none;
    if (out->linear) {
        out->standard = trailon(s, s, &out->standardtrail, &none);
        out->here = std::fabs(r->trails[0].correlation) / 2;
        out->standardhere =
            out->carriesover ? trailon(v, s, &out->standardtrail, &out->removed) : 0;
        trailon(v, s, r->trails.data(), &out->opened);
        out->ratio = out->here * out->here / (out->standard * out->standard);
    } else {
        out->standard = out->standardcharacteristic.p;
        out->here = r->characteristics[0].p;
        out->standardhere =
            out->carriesover ? characteristicon(v, s, &out->standardcharacteristic, &out->removed)
                             : 0;
        characteristicon(v, s, r->characteristics.data(), &out->opened);
        out->ratio = out->here / out->standard;
    }
    if (!out->carriesover)
        out->opened.clear();
    out->free = 0;
    out->freeopened.clear();
    if (out->ratio < 0.95 && out->carriesover)
        freecomparison(v, r, out);
    return 1;
}
