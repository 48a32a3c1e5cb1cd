// Matsui's branch-and-bound search for the best linear trail: rounds 1 and 2 range
// over every approximation of the S-boxes good enough to matter, every later round's
// output mask is fixed by the two before it (beta_i = alpha_{i-1} + beta_{i-2}) and only
// its S-box input masks are chosen; a branch is cut as soon as its |correlation| times
// the best |correlation| of the rounds still to come falls below the goal. The goal
// starts from a trail found with one active S-box in each free round, so that the
// complete search afterwards only has to look for better ones.
#include "linsearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "blocks.h"

int onebox(const cipherview *v, uint32_t m)
{
    int boxes = sboxestouched(v, m);
    for (int b = 0; b < 8; b++)
        if (boxes == 1 << b)
            return b;
    return -1;
}

linearquery anytrail(int rounds) { return {rounds, 255, 8, 255, 8, 0}; }

namespace {

using stopclock = std::chrono::steady_clock;

// One approximation of one S-box: input mask a, output mask c, |correlation|.
struct approximation {
    int a, c;
    double cor;
};

// What one round being chosen needs: the output mask each S-box must take (-1: any),
// whether it may take another one instead (round 2 beside a first end that may need
// an S-box), the threshold its |correlation| must reach, and the most the S-boxes
// from b on can still give.
struct roundplan {
    int i;
    double before, threshold;
    int forced[8];
    int mayleave[8];
    double rest[9];
    int lastcheck;      // the last round of a trail with a condition at its last end
    uint32_t lastbase;  // there beta_(m-1), which the mask alpha_m adds to into ln
    int lookahead;      // round 1 of a trail with a condition at its first end: the S-boxes of
                        // round 2 outside firstboxes get their output masks from alpha_1
};

struct searcher {
    const cipherview *v;
    linearquery q;
    int m;
    double bound[17];  // bound[k]: the most |correlation| k rounds still to come can have
    double goal;       // cut every branch that cannot reach this |correlation|
    std::vector<approximation> all[8];           // each S-box's approximations, best first
    std::vector<approximation> byoutput[8][16];  // the same for each output mask
    double bestout[8][16];                       // the best |correlation| for each output mask
    int mostactive;                              // the most active S-boxes a free round may have
    uint32_t outbits[8];                         // the bits of f that S-box b gives
    uint32_t settled[8];  // the bits of R that E gives S-boxes 1 to b+1 only, no later one
    uint32_t alpha[16], beta[16];
    uint64_t gamma[16];
    lineartrail best;
    double bestcor;
    int found;
    // Collecting the best trail for each pair of S-boxes at the ends (8: none) instead.
    int collect;
    lineartrail (*pairs)[9];
    int (*pairfound)[9];
    long nodes, nodebudget;
    stopclock::time_point deadline;
    int limited, stopped;

    void round(int i, double before);
    void boxes(const roundplan *p, int b, double cor, uint32_t a, uint32_t c, uint64_t g, int slots,
               int active);
    void finish(double cor);
    int overtime();
    int lastendholds(uint32_t ln) const;
    double secondround(uint32_t a, int b) const;
};

// The most |correlation| round 2 can have when the mask on R of round 1 is a as far as
// S-boxes 1 to b+1 settle it: its S-boxes outside firstboxes whose output bits are all
// settled must take the output mask a gives them.
double searcher::secondround(uint32_t a, int b) const
{
    double most = 1;
    for (int x = 0; x < 8; x++)
        if (!((q.firstboxes >> x) & 1) && (outbits[x] & ~settled[b]) == 0) {
            int c = sboxpart(v, a, x);
            if (c != 0)
                most *= bestout[x][c];
        }
    return most;
}

// Whether the mask ln next to the last round needs at most q.mostlast S-boxes, all
// among q.lastboxes.
int searcher::lastendholds(uint32_t ln) const
{
    int touched = sboxestouched(v, ln);
    return (touched & ~q.lastboxes) == 0 &&
           popcount64(static_cast<uint64_t>(touched)) <= q.mostlast;
}

// The masks of the whole expression from the rounds' masks.
void textmasks(lineartrail *t)
{
    int m = t->rounds;
    t->l0 = t->beta[0];
    if (m == 1) {
        t->r0 = t->alpha[0];
        t->ln = 0;
        t->rn = t->beta[0];
        return;
    }
    t->r0 = t->alpha[0] ^ t->beta[1];
    t->ln = t->alpha[m - 1] ^ t->beta[m - 2];
    t->rn = t->beta[m - 1];
}

// Whether the time is up (looked at every 4,096 branches).
int searcher::overtime()
{
    if (stopped)
        return 1;
    if (limited && (++nodes & 4095) == 0 && stopclock::now() > deadline)
        stopped = 1;
    else if (!limited)
        nodes++;
    if (nodebudget > 0 && nodes > nodebudget)
        stopped = 1;
    return stopped;
}

// Choose round i (0-based); `before` is the |correlation| of the rounds before it.
// NOLINTNEXTLINE(misc-no-recursion): a depth-first walk, at most 16 rounds deep
void searcher::round(int i, double before)
{
    if (overtime())
        return;
    roundplan p;
    p.i = i;
    p.before = before;
    p.threshold = goal / (before * bound[m - 1 - i]);
    if (p.threshold > 1 + 1e-12)
        return;
    uint32_t target = 0;
    int free = i == 0 || (i == 1 && q.mostfirst >= 8 && q.firstboxes == 255);
    if (i == 1)
        target = alpha[0];
    else if (i >= 2)
        target = alpha[i - 1] ^ beta[i - 2];
    for (int b = 0; b < 8; b++) {
        p.forced[b] = free ? -1 : sboxpart(v, target, b);
        p.mayleave[b] = !free && i == 1 && ((q.firstboxes >> b) & 1);
    }
    p.lastcheck = i == m - 1 && m >= 2 && (q.mostlast < 8 || q.lastboxes != 255);
    p.lookahead = i == 0 && m >= 2 && q.firstboxes != 255;
    p.lastbase = m >= 2 ? beta[m - 2] : 0;
    p.rest[8] = 1;
    for (int b = 7; b >= 0; b--)
        p.rest[b] =
            p.rest[b + 1] * (p.forced[b] > 0 && !p.mayleave[b] ? bestout[b][p.forced[b]] : 1);
    int slots = i == 1 ? q.mostfirst : 0;
    boxes(&p, 0, 1.0, 0, 0, 0, slots, 0);
}

// Choose the approximation of S-box b and the boxes after it in the round p->i: with
// |correlation| cor so far, the masks a (on R), c (on f) and g (on the round key).
// NOLINTNEXTLINE(misc-no-recursion): a depth-first walk, at most 16 rounds deep
void searcher::boxes(const roundplan *p, int b, double cor, uint32_t a, uint32_t c, uint64_t g,
                     int slots, int active)
{
    if (overtime())
        return;
    // In the last round, the bits of ln that no later S-box can change must already meet
    // the condition at the last end.
    if (p->lastcheck && b > 0 && !lastendholds((a ^ p->lastbase) & settled[b - 1]))
        return;
    if (p->lookahead && b > 0 &&
        cor * secondround(a, b - 1) * bound[m - 2] < p->threshold * bound[m - 1])
        return;
    if (b == 8) {
        int i = p->i;
        alpha[i] = a;
        beta[i] = c;
        gamma[i] = g;
        if (i == 1 && alpha[0] == 0 && beta[0] == 0 && a == 0 && c == 0)
            return;  // two idle rounds: every round idle
        double sofar = p->before * cor;
        if (i + 1 < m)
            round(i + 1, sofar);
        else
            finish(sofar);
        return;
    }
    uint64_t shift = static_cast<uint64_t>(42 - 6 * b);
    int forced = p->forced[b];
    if (forced >= 0) {
        if (forced == 0) {
            boxes(p, b + 1, cor, a, c, g, slots, active);
        } else {
            for (const approximation &x : byoutput[b][forced]) {
                if (cor * x.cor * p->rest[b + 1] < p->threshold || stopped)
                    break;
                boxes(p, b + 1, cor * x.cor, a ^ v->emask[b][x.a], c ^ v->pout[b][x.c],
                      g | static_cast<uint64_t>(x.a) << shift, slots, active + 1);
            }
        }
        if (!p->mayleave[b] || slots == 0)
            return;
        // Another output mask than the forced one: the mask next to round 1 needs this box.
        if (forced != 0 && cor * p->rest[b + 1] >= p->threshold)
            boxes(p, b + 1, cor, a, c, g, slots - 1, active);
        for (const approximation &x : all[b]) {
            if (cor * x.cor * p->rest[b + 1] < p->threshold || stopped)
                break;
            if (x.c != forced)
                boxes(p, b + 1, cor * x.cor, a ^ v->emask[b][x.a], c ^ v->pout[b][x.c],
                      g | static_cast<uint64_t>(x.a) << shift, slots - 1, active + 1);
        }
        return;
    }
    // A free box: idle, or any approximation.
    boxes(p, b + 1, cor, a, c, g, slots, active);
    if (active >= mostactive)
        return;
    for (const approximation &x : all[b]) {
        if (cor * x.cor < p->threshold || stopped)
            break;
        boxes(p, b + 1, cor * x.cor, a ^ v->emask[b][x.a], c ^ v->pout[b][x.c],
              g | static_cast<uint64_t>(x.a) << shift, slots, active + 1);
    }
}

// The rounds chosen, with |correlation| cor: keep the trail if it is the best so far and
// meets the conditions at its ends.
void searcher::finish(double cor)
{
    if (cor < goal)
        return;
    lineartrail t{};
    t.rounds = m;
    t.first = 1;
    for (int i = 0; i < m; i++) {
        t.alpha[i] = alpha[i];
        t.beta[i] = beta[i];
        t.gamma[i] = gamma[i];
    }
    textmasks(&t);
    if (t.l0 == 0 && t.r0 == 0 && t.ln == 0 && t.rn == 0)
        return;
    if (m >= 2) {
        if (!lastendholds(t.ln))
            return;
        int first = sboxestouched(v, t.r0);
        if ((first & ~q.firstboxes) != 0 || popcount64(static_cast<uint64_t>(first)) > q.mostfirst)
            return;
    }
    // The signed correlation: the product of (NS - 32) / 32 over the active S-boxes.
    double signedcor = 1;
    for (int i = 0; i < m; i++)
        for (int b = 0; b < 8; b++) {
            int a = static_cast<int>((t.gamma[i] >> (42 - 6 * b)) & 63);
            int c = sboxpart(v, t.beta[i], b);
            if (a != 0 || c != 0)
                signedcor *= (v->lat[b][a][c] - 32) / 32.0;
        }
    t.correlation = signedcor;
    if (collect) {
        int b1 = onebox(v, t.r0), bn = onebox(v, t.ln);
        b1 = t.r0 == 0 ? 8 : b1;
        bn = t.ln == 0 ? 8 : bn;
        if (b1 < 0 || bn < 0)
            return;
        if (!pairfound[b1][bn] || cor > std::fabs(pairs[b1][bn].correlation)) {
            pairs[b1][bn] = t;
            pairfound[b1][bn] = 1;
        }
        found = 1;
        return;
    }
    best = t;
    bestcor = cor;
    found = 1;
    goal = cor * (1 + 1e-9);  // from now on only better trails
}

// The approximations of the loaded S-boxes, best first.
void prepare(searcher *s, const cipherview *v)
{
    s->v = v;
    for (int b = 0; b < 8; b++) {
        for (int c = 0; c < 16; c++) {
            s->byoutput[b][c].clear();
            s->bestout[b][c] = 0;
        }
        s->all[b].clear();
        for (int a = 0; a < 64; a++)
            for (int c = 0; c < 16; c++) {
                int ns = v->lat[b][a][c];
                if ((a != 0 || c != 0) && ns != 32)
                    s->all[b].push_back({a, c, std::fabs(ns - 32) / 32.0});
            }
        std::stable_sort(
            s->all[b].begin(), s->all[b].end(),
            [](const approximation &x, const approximation &y) { return x.cor > y.cor; });
        for (const approximation &x : s->all[b]) {
            s->byoutput[b][x.c].push_back(x);
            s->bestout[b][x.c] = std::max(s->bestout[b][x.c], x.cor);
        }
    }
    for (int b = 0; b < 8; b++) {
        s->outbits[b] = v->pout[b][15];
        uint32_t later = 0;
        for (int p = 6 * (b + 1); p < 48; p++)
            later |= 1u << (31 - v->ebit[p]);
        s->settled[b] = ~later;
    }
}

// Run one pass of the search with the goal set: 1 when a trail reaching it was found.
int pass(searcher *s, double goal, int mostactive)
{
    s->goal = goal;
    s->mostactive = mostactive;
    int before = s->found;
    s->found = 0;
    s->round(0, 1.0);
    int now = s->found;
    s->found = s->found || before;
    return now;
}

// NOLINTNEXTLINE(misc-no-recursion): declared for the bounds of a condition at the last end
int searchwith(const cipherview *v, const linearquery *q, const double *bounds,
               const searchlimits *l, lineartrail *best, searchend *end);

// Set up s for q with the bounds of fewer rounds in `bounds` (a last round may be idle:
// its bound is 1) and the time limit l.
// NOLINTNEXTLINE(misc-no-recursion): once more for the bounds of a condition at the last end
void setup(searcher *s, const cipherview *v, const linearquery *q, const double *bounds,
           const searchlimits *l)
{
    prepare(s, v);
    s->q = *q;
    s->m = q->rounds;
    s->bound[0] = 1;
    s->bound[1] = 1;
    for (int k = 2; k < s->m; k++)
        s->bound[k] = bounds[k];
    // With a condition at the last end, the last k >= 2 rounds meet it too: read
    // backwards, they are a trail with that condition at its first end, which the
    // search meets in its second round, early.
    if (s->m >= 3 && (q->mostlast < 8 || q->lastboxes != 255)) {
        for (int k = 2; k < s->m; k++) {
            linearquery tail = {k, q->lastboxes, q->mostlast, 255, 8, q->least};
            lineartrail t;
            searchend e;
            int found = searchwith(v, &tail, bounds, l, &t, &e);
            if (e.proven)
                s->bound[k] = found ? std::min(bounds[k], std::fabs(t.correlation))
                                    : std::min(bounds[k], q->least);
        }
    }
    s->nodes = 0;
    s->found = 0;
    s->bestcor = 0;
    s->stopped = 0;
    s->collect = 0;
    s->limited = l != nullptr && l->seconds > 0;
    s->nodebudget = l != nullptr ? l->nodes : 0;
    if (s->limited)
        s->deadline = stopclock::now() + std::chrono::duration_cast<stopclock::duration>(
                                             std::chrono::duration<double>(l->seconds));
}

// The best trail for q: first a trail with at most one active S-box in each free
// round, from the goal down by halves, then the complete search for a better one.
// NOLINTNEXTLINE(misc-no-recursion): once more for the bounds of a condition at the last end
int searchwith(const cipherview *v, const linearquery *q, const double *bounds,
               const searchlimits *l, lineartrail *best, searchend *end)
{
    auto start = stopclock::now();
    searcher s;
    setup(&s, v, q, bounds, l);
    double estimate = s.m == 1 ? 1 : bounds[s.m - 1];
    double least = std::max(q->least, 1e-30);
    for (int halved = 0; !s.found && !s.stopped; halved++) {
        double goal = std::ldexp(estimate, -halved);
        pass(&s, std::max(goal, least), 1);
        if (goal <= least)
            break;
    }
    if (!s.stopped) {
        if (s.found)
            pass(&s, s.bestcor * (1 + 1e-9), 8);
        else
            for (int halved = 0; !s.found && !s.stopped; halved++) {
                double goal = std::ldexp(estimate, -halved);
                pass(&s, std::max(goal, least), 8);
                if (goal <= least)
                    break;
            }
    }
    end->proven = !s.stopped;
    end->nodes = s.nodes;
    end->seconds = std::chrono::duration<double>(stopclock::now() - start).count();
    if (s.found)
        *best = s.best;
    return s.found;
}

}  // namespace

int linearbounds(const cipherview *v, int rounds, const searchlimits *l, double *best,
                 lineartrail *trails, searchend *end, int *proven)
{
    best[0] = 1;
    *end = {1, 0, 0};
    for (int k = 1; k <= rounds; k++) {
        linearquery q = anytrail(k);
        searchlimits left = timeleft(l, end->seconds);
        if (l != nullptr && l->seconds > 0 && end->seconds >= l->seconds) {
            end->proven = 0;
            return 0;
        }
        lineartrail t;
        searchend e;
        int found = searchwith(v, &q, best, &left, &t, &e);
        end->proven = end->proven && e.proven;
        end->nodes += e.nodes;
        end->seconds += e.seconds;
        if (!found)
            return 0;
        if (proven != nullptr)
            proven[k] = end->proven;
        best[k] = std::fabs(t.correlation);
        if (trails != nullptr)
            trails[k] = t;
        if (l != nullptr && l->show.show != nullptr)
            l->show.show(l->show.context, "searching the best trails", k, rounds);
    }
    return 1;
}

int linearsearch(const cipherview *v, const linearquery *q, const double *bounds,
                 const searchlimits *l, lineartrail *best, searchend *end)
{
    double own[17];
    searchend first = {1, 0, 0};
    if (bounds == nullptr) {
        if (q->rounds > 1 && !linearbounds(v, q->rounds - 1, l, own, nullptr, &first)) {
            *end = first;
            return 0;
        }
        bounds = own;
    }
    searchlimits left = timeleft(l, first.seconds);
    int found = searchwith(v, q, bounds, &left, best, end);
    end->proven = end->proven && first.proven;
    end->nodes += first.nodes;
    end->seconds += first.seconds;
    return found;
}

lineartrail linearreversed(const lineartrail *t)
{
    lineartrail r = *t;
    int m = t->rounds;
    for (int i = 0; i < m; i++) {
        r.alpha[i] = t->alpha[m - 1 - i];
        r.beta[i] = t->beta[m - 1 - i];
        r.gamma[i] = t->gamma[m - 1 - i];
    }
    textmasks(&r);
    return r;
}

int linearendpairs(const cipherview *v, const linearquery *q, const double *bounds,
                   const searchlimits *l, lineartrail best[9][9], int found[9][9], searchend *end)
{
    auto start = stopclock::now();
    for (int x = 0; x < 9; x++)
        for (int y = 0; y < 9; y++)
            found[x][y] = 0;
    searcher s;
    setup(&s, v, q, bounds, l);
    s.collect = 1;
    s.pairs = best;
    s.pairfound = found;
    pass(&s, std::max(q->least, 1e-30), 8);
    end->proven = !s.stopped;
    end->nodes = s.nodes;
    end->seconds = std::chrono::duration<double>(stopclock::now() - start).count();
    return s.found;
}
