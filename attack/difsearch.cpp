// The branch-and-bound search for differential characteristics, as Matsui searched
// DES: the input differences of rounds 1 and 2 are free (the plaintext difference
// chooses them) and range over every difference whose transitions are good enough to
// matter, S-box by S-box with the bits E shares between neighbours kept consistent;
// every later input is the one two rounds before plus the output of the round in
// between, and only its output differences are chosen. A branch is cut as soon as its
// probability times the most the rounds still to come can give falls below the goal:
// the best probability of that many rounds, and for the next round what the outputs
// chosen so far already fix of its input. The goal goes down from an estimate in
// small steps until a characteristic reaches it; the branches of round 1 are shared
// out among threads, which raise the goal together.
#include "difsearch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>

#include "blocks.h"
#include "parallel.h"

int sboxesreached(const cipherview *v, uint32_t d)
{
    int boxes = 0;
    for (int b = 0; b < 8; b++)
        if (ebox(v, d, b) != 0)
            boxes |= 1 << b;
    return boxes;
}

namespace {

using stopclock = std::chrono::steady_clock;

// A transition of one S-box: input difference x, output difference y, its DDT count.
struct transition {
    int x, y, count;
};

// What the search reads of the loaded tables, in the forms it computes with.
struct tables {
    const cipherview *v;
    std::vector<transition> rows[8][64];  // each input difference's outputs, likeliest first
    std::vector<transition> all[8];       // every transition with x != 0, likeliest first
    std::vector<transition> firsts[8];    // the likeliest transition of each x != 0
    double bestrow[8][64];                // the likeliest output's probability
    // most[b][k][x]: the likeliest transition of S-box b whose input difference is x on
    // the input bits under the mask k (1 when that may be no difference at all).
    double most[8][64][64];
    uint64_t expand[4][256];    // E of each byte of R, by its place
    uint32_t rmask[8];          // the bits of R that E gives S-box b
    uint32_t rbits[8][64];      // the difference of R that input difference x means
    int consistent[8][64];      // x gives equal bits where E repeats a bit of R in the box
    uint32_t uncovered;         // the bits of R that E gives no S-box
    uint32_t decidedbefore[8];  // the bits of f that S-boxes 1 to b give (b = 0: none)

    uint64_t expanded(uint32_t r) const
    {
        return expand[0][r >> 24] ^ expand[1][(r >> 16) & 255] ^ expand[2][(r >> 8) & 255] ^
               expand[3][r & 255];
    }
};

// What the threads of one search share: the query, the bounds, the goal, the
// characteristics kept, the time limit.
struct shared {
    differentialquery q;
    int m;
    double bound[17];  // bound[k]: the most probability k rounds still to come can have
    std::atomic<double> goal{0};
    std::mutex keeping;
    std::vector<characteristic> kept;
    std::atomic<long> nodes{0};
    std::atomic<int> stopped{0};
    int limited = 0;
    stopclock::time_point deadline;
    long nodebudget = 0;  // the branches it may visit (0: no limit)
};

// What one round being chosen needs: the threshold its probability must reach; in a
// round whose input is fixed, each S-box's input difference and the most the S-boxes
// from b on can give; for the round after it, the input it adds this round's output to.
struct roundplan {
    int i;
    double before, threshold;
    int x[8];
    double rest[9];
    double after;       // the most the rounds after the next one can have, times before
    uint32_t previous;  // the input of the round before this one
    uint32_t settled;   // forced rounds: the bits of f that the inactive S-boxes leave 0
};

// A choice of round 1: its input, output and probability.
struct firstround {
    uint32_t in, out;
    double p;
};

// Whether characteristic x is better than y: more probable, then more S-boxes counted,
// then by its differences.
bool better(const characteristic &x, const characteristic &y)
{
    if (x.p != y.p)
        return x.p > y.p;
    int nx = popcount64(static_cast<uint64_t>(x.counted));
    int ny = popcount64(static_cast<uint64_t>(y.counted));
    if (nx != ny)
        return nx > ny;
    if (x.l0 != y.l0)
        return x.l0 > y.l0;
    if (x.r0 != y.r0)
        return x.r0 > y.r0;
    if (x.lr != y.lr)
        return x.lr > y.lr;
    return x.rr > y.rr;
}

// One thread's walk.
struct searcher {
    const tables *t;
    shared *sh;
    int m;
    double goal;  // this thread's copy of the shared goal
    uint32_t in[16], out[16];
    long nodes;
    std::vector<firstround> *firsts;  // when not null: round 1 chosen is kept here, not followed

    void round(int i, double before);
    void freebox(const roundplan *p, int b, double pr, uint32_t assigned, uint32_t a, uint32_t o);
    void forcedbox(const roundplan *p, int b, double pr, uint32_t o);
    void endround(const roundplan *p, double pr, uint32_t a, uint32_t o);
    void finish(double pr);
    int overtime();
    double nextround(const roundplan *p, uint32_t o, uint32_t decided) const;
};

// Whether the search is to stop (the time is looked at every 4,096 branches); the
// goal is brought up to the shared one.
int searcher::overtime()
{
    if ((++nodes & 4095) == 0) {
        sh->nodes += 4096;
        goal = std::max(goal, sh->goal.load(std::memory_order_relaxed));
        if ((sh->limited && stopclock::now() > sh->deadline) ||
            (sh->nodebudget > 0 && sh->nodes >= sh->nodebudget))
            sh->stopped = 1;
    }
    return sh->stopped.load(std::memory_order_relaxed);
}

// The most probability the round after p->i can have, when the outputs of this round
// are o on the bits of f `decided`: its input is p->previous + o on those bits.
double searcher::nextround(const roundplan *p, uint32_t o, uint32_t decided) const
{
    uint64_t known = t->expanded(decided), next = t->expanded((p->previous ^ o) & decided);
    double bound = 1;
    for (int b = 0; b < 8; b++) {
        int shift = 42 - 6 * b;
        bound *= t->most[b][(known >> shift) & 63][(next >> shift) & 63];
    }
    return bound;
}

// Choose round i (0-based); `before` is the probability of the rounds before it.
// NOLINTNEXTLINE(misc-no-recursion): a depth-first walk, at most 16 rounds deep
void searcher::round(int i, double before)
{
    if (overtime())
        return;
    roundplan p;
    p.i = i;
    p.before = before;
    p.threshold = goal * (1 - 1e-12) / (before * sh->bound[m - 1 - i]);
    if (p.threshold > 1)
        return;
    // The round after this one, when its input follows from this one's output.
    p.previous = i >= 1 && i + 1 < m ? in[i - 1] : 0;
    p.after = i >= 1 && i + 1 < m ? before * sh->bound[m - 2 - i] : 0;
    if (i < 2) {
        freebox(&p, 0, 1.0, 0, 0, 0);
        return;
    }
    uint32_t a = in[i - 2] ^ out[i - 1];
    uint64_t e = t->expanded(a);
    p.rest[8] = 1;
    p.settled = 0;
    for (int b = 7; b >= 0; b--) {
        p.x[b] = static_cast<int>((e >> (42 - 6 * b)) & 63);
        p.rest[b] = p.rest[b + 1] * (p.x[b] != 0 ? t->bestrow[b][p.x[b]] : 1);
        if (p.x[b] == 0)
            p.settled |= t->v->pout[b][15];
    }
    if (p.rest[0] < p.threshold)
        return;
    in[i] = a;
    forcedbox(&p, 0, 1.0, 0);
}

// In a free round: the input difference of S-box b and of those after it, consistent
// with the bits of R assigned so far, each with an output difference.
// NOLINTNEXTLINE(misc-no-recursion): a depth-first walk, at most 16 rounds deep
void searcher::freebox(const roundplan *p, int b, double pr, uint32_t assigned, uint32_t a,
                       uint32_t o)
{
    if (overtime())
        return;
    if (p->after > 0 && b > 0 &&
        p->after * pr * nextround(p, o, t->v->pout[b - 1][15] | t->decidedbefore[b - 1]) <
            goal * (1 - 1e-12))
        return;
    if (b == 8) {
        // The bits of R that no S-box sees pass f unchanged: any of them may differ.
        for (uint32_t extra = 0;; extra = (extra - t->uncovered) & t->uncovered) {
            endround(p, pr, a | extra, o);
            if (sh->stopped || ((extra - t->uncovered) & t->uncovered) == 0)
                break;
        }
        return;
    }
    uint32_t mask = t->rmask[b] & assigned;
    if ((a & mask) == 0)  // no difference into this box
        freebox(p, b + 1, pr, assigned | t->rmask[b], a, o);
    // Round 1's output only makes L0' (= R1' + f1'): only the likeliest one matters.
    for (const transition &x : p->i == 0 ? t->firsts[b] : t->all[b]) {
        double next = pr * x.count / 64.0;
        if (next < p->threshold || sh->stopped)
            break;
        if (!t->consistent[b][x.x] || ((t->rbits[b][x.x] ^ a) & mask) != 0)
            continue;
        freebox(p, b + 1, next, assigned | t->rmask[b], a | t->rbits[b][x.x],
                o ^ t->v->pout[b][x.y]);
    }
}

// In a round whose input is fixed: the output difference of S-box b and those after it.
// NOLINTNEXTLINE(misc-no-recursion): a depth-first walk, at most 16 rounds deep
void searcher::forcedbox(const roundplan *p, int b, double pr, uint32_t o)
{
    while (b < 8 && p->x[b] == 0)
        b++;
    double rest = b < 8 ? p->rest[b] : 1;
    if (p->after > 0 && b > 0 &&
        p->after * pr * rest *
                nextround(p, o, p->settled | t->v->pout[b - 1][15] | t->decidedbefore[b - 1]) <
            goal * (1 - 1e-12))
        return;
    if (b == 8) {
        endround(p, pr, in[p->i], o);
        return;
    }
    if (overtime())
        return;
    for (const transition &x : t->rows[b][p->x[b]]) {
        double next = pr * x.count / 64.0;
        if (next * p->rest[b + 1] < p->threshold || sh->stopped)
            break;
        forcedbox(p, b + 1, next, o ^ t->v->pout[b][x.y]);
        // The last round's output only makes R': unless the S-boxes it leaves without a
        // difference are counted, only the likeliest one matters.
        if (p->i == m - 1 && !sh->q.counting)
            break;
    }
}

// Round p->i chosen: its input a and output o. The next round, or the whole characteristic.
// NOLINTNEXTLINE(misc-no-recursion): a depth-first walk, at most 16 rounds deep
void searcher::endround(const roundplan *p, double pr, uint32_t a, uint32_t o)
{
    int i = p->i;
    if (i == 0 && firsts != nullptr) {
        firsts->push_back({a, o, pr});
        return;
    }
    in[i] = a;
    out[i] = o;
    if (i == 1 && in[0] == 0 && a == 0)
        return;  // no difference at all
    double sofar = p->before * pr;
    if (i + 1 < m)
        round(i + 1, sofar);
    else
        finish(sofar);
}

// Keep c in `kept` if it is among the q.keep best: 1 when it was kept.
int keepone(std::vector<characteristic> *kept, const differentialquery &q, characteristic c,
            const cipherview *v)
{
    c.counted = 255 & ~sboxesreached(v, c.rr);
    if ((q.counting && c.counted == 0) || (c.l0 == 0 && c.r0 == 0))
        return 0;
    for (size_t k = 0; k < kept->size(); k++) {
        const characteristic &old = (*kept)[k];
        if (old.l0 == c.l0 && old.r0 == c.r0 && old.lr == c.lr && old.rr == c.rr) {
            if (!better(c, old))
                return 0;
            kept->erase(kept->begin() + static_cast<long>(k));
            break;
        }
    }
    kept->insert(std::upper_bound(kept->begin(), kept->end(), c, better), c);
    if (kept->size() > static_cast<size_t>(q.keep))
        kept->pop_back();
    return 1;
}

// The rounds chosen, with probability pr: keep the characteristic if it is among the
// best, and raise the goal to the worst kept when there are enough.
void searcher::finish(double pr)
{
    if (pr < goal * (1 - 1e-12))
        return;
    characteristic c{};
    c.rounds = m;
    for (int i = 0; i < m; i++) {
        c.in[i] = in[i];
        c.out[i] = out[i];
    }
    c.l0 = in[1] ^ out[0];
    c.r0 = in[0];
    c.lr = in[m - 1];
    c.rr = in[m - 2] ^ out[m - 1];
    c.p = pr;
    std::lock_guard<std::mutex> hold(sh->keeping);
    keepone(&sh->kept, sh->q, c, t->v);
    if (sh->kept.size() == static_cast<size_t>(sh->q.keep)) {
        // Those as likely as the worst kept are still looked for, so that which of them
        // are kept does not depend on which thread found what first.
        goal = std::max(goal, sh->kept.back().p);
        if (goal > sh->goal.load())
            sh->goal = goal;
    }
}

// The S-boxes' transitions, and what E makes of each S-box input difference.
void prepare(tables *s, const cipherview *v)
{
    s->v = v;
    uint32_t covered = 0;
    for (int b = 0; b < 8; b++) {
        s->all[b].clear();
        s->firsts[b].clear();
        s->rmask[b] = 0;
        for (int t = 0; t < 6; t++)
            s->rmask[b] |= 1u << (31 - v->ebit[6 * b + t]);
        covered |= s->rmask[b];
        auto likelier = [](const transition &a, const transition &c) { return a.count > c.count; };
        for (int x = 0; x < 64; x++) {
            s->rows[b][x].clear();
            s->bestrow[b][x] = 0;
            uint32_t bits = 0, zeros = 0;
            for (int t = 0; t < 6; t++) {
                uint32_t bit = 1u << (31 - v->ebit[6 * b + t]);
                if ((x >> (5 - t)) & 1)
                    bits |= bit;
                else
                    zeros |= bit;
            }
            s->rbits[b][x] = bits;
            s->consistent[b][x] = (bits & zeros) == 0;
            for (int y = 0; y < 16; y++)
                if (v->ddt[b][x][y] > 0) {
                    s->rows[b][x].push_back({x, y, v->ddt[b][x][y]});
                    if (x != 0)
                        s->all[b].push_back({x, y, v->ddt[b][x][y]});
                }
            std::stable_sort(s->rows[b][x].begin(), s->rows[b][x].end(), likelier);
            if (!s->rows[b][x].empty()) {
                s->bestrow[b][x] = s->rows[b][x][0].count / 64.0;
                if (x != 0)
                    s->firsts[b].push_back(s->rows[b][x][0]);
            }
        }
        std::stable_sort(s->all[b].begin(), s->all[b].end(), likelier);
        std::stable_sort(s->firsts[b].begin(), s->firsts[b].end(), likelier);
        for (int k = 0; k < 64; k++)
            for (int x = 0; x < 64; x++) {
                double m = 0;
                for (int full = 0; full < 64; full++)
                    if ((full & k) == x)
                        m = std::max(m, full == 0 ? 1.0 : s->bestrow[b][full]);
                s->most[b][k][x] = m;
            }
    }
    s->uncovered = ~covered;
    expandbytes(v, s->expand);
    uint32_t decided = 0;
    for (int b = 0; b < 8; b++) {
        s->decidedbefore[b] = decided;
        decided |= v->pout[b][15];
    }
}

// One round: the plaintext difference L0' is free, R0' = 0 gives it to R1' with
// probability 1; an R0' with its likeliest output gives L1' R1' = R0' 0. Tried for every
// difference that reaches at most two S-boxes (the bits of R that E sends only into
// those two).
void oneround(const tables *t, shared *sh)
{
    const cipherview *v = t->v;
    std::set<uint32_t> inputs;
    for (int b1 = 0; b1 < 8; b1++)
        for (int b2 = b1; b2 < 8; b2++) {
            uint32_t only = t->uncovered | t->rmask[b1] | t->rmask[b2];
            for (int b = 0; b < 8; b++)
                if (b != b1 && b != b2)
                    only &= ~t->rmask[b];
            uint32_t bits[32];
            int n = 0;
            for (int bit = 0; bit < 32; bit++)
                if ((only >> bit) & 1)
                    bits[n++] = 1u << bit;
            n = std::min(n, 16);
            for (uint32_t k = 1; k < (1u << n); k++) {
                uint32_t a = 0;
                for (int j = 0; j < n; j++)
                    if ((k >> j) & 1)
                        a |= bits[j];
                inputs.insert(a);
            }
        }
    for (uint32_t a : inputs)
        for (int into = 0; into < 2; into++) {
            characteristic c{};
            c.rounds = 1;
            c.p = 1;
            if (into) {
                // R0' = a into f, its likeliest output as L0': R1' has no difference.
                for (int b = 0; b < 8; b++) {
                    int x = ebox(v, a, b);
                    if (x != 0) {
                        const transition &best = t->rows[b][x][0];
                        c.p *= best.count / 64.0;
                        c.out[0] ^= v->pout[b][best.y];
                    }
                }
                c.in[0] = a;
                c.l0 = c.out[0];
                c.r0 = a;
                c.lr = a;
                c.rr = 0;
            } else {
                c.l0 = a;
                c.lr = 0;
                c.rr = a;
            }
            if (c.p >= sh->q.least)
                keepone(&sh->kept, sh->q, c, v);
        }
}

// One pass of the search with the goal set: round 1's choices first, then the rounds
// after each of them, shared out among the threads.
void pass(const tables *t, shared *sh, double goal)
{
    sh->goal = goal;
    sh->kept.clear();
    searcher first = {t, sh, sh->m, goal, {}, {}, 0, nullptr};
    std::vector<firstround> choices;
    first.firsts = &choices;
    first.round(0, 1.0);
    sh->nodes += first.nodes & 4095;
    std::atomic<size_t> next(0);
    auto work = [t, sh, &choices, &next](int) {
        searcher s = {t, sh, sh->m, sh->goal.load(), {}, {}, 0, nullptr};
        for (size_t k; (k = next++) < choices.size() && !sh->stopped;) {
            s.goal = std::max(s.goal, sh->goal.load());
            s.in[0] = choices[k].in;
            s.out[0] = choices[k].out;
            if (choices[k].p * sh->bound[sh->m - 1] >= s.goal * (1 - 1e-12))
                s.round(1, choices[k].p);
        }
        sh->nodes += s.nodes & 4095;
    };
    parallel(corecount(), work);
}

// The likeliest output difference of f for the input difference a, and its probability.
double likeliest(const tables *t, uint32_t a, uint32_t *out)
{
    double p = 1;
    *out = 0;
    for (int b = 0; b < 8; b++) {
        int x = ebox(t->v, a, b);
        if (x != 0) {
            const transition &best = t->rows[b][x][0];
            p *= best.count / 64.0;
            *out ^= t->v->pout[b][best.y];
        }
    }
    return p;
}

// A characteristic of c->rounds + 1 rounds made from c with one round more at its end or
// at its start (whose input follows from c's first two rounds), that round's output the
// likeliest; the likelier of the two. The probability of a characteristic there is.
double extended(const tables *t, const characteristic *c)
{
    int m = c->rounds;
    uint32_t out;
    double after = likeliest(t, m >= 2 ? c->in[m - 2] ^ c->out[m - 1] : c->l0 ^ c->out[0], &out);
    double before = likeliest(t, m >= 2 ? c->in[1] ^ c->out[0] : c->l0, &out);
    return c->p * std::max(after, before);
}

// The q->keep best characteristics for q, with the bounds of fewer rounds in bounds and
// the best characteristic of one round fewer in `shorter` (or null).
int searchwith(const cipherview *v, const differentialquery *q, const double *bounds,
               const characteristic *shorter, const searchlimits *l,
               std::vector<characteristic> *best, searchend *end)
{
    auto start = stopclock::now();
    std::unique_ptr<tables> own(new tables);  // large: not on the stack
    tables &t = *own;
    prepare(&t, v);
    shared sh;
    sh.q = *q;
    sh.q.keep = std::max(1, q->keep);
    sh.m = q->rounds;
    sh.bound[0] = 1;
    sh.bound[1] = 1;
    for (int k = 2; k < sh.m; k++)
        sh.bound[k] = bounds[k];
    sh.limited = l != nullptr && l->seconds > 0;
    sh.nodebudget = l != nullptr ? l->nodes : 0;
    if (sh.limited)
        sh.deadline = start + std::chrono::duration_cast<stopclock::duration>(
                                  std::chrono::duration<double>(l->seconds));
    size_t keep = static_cast<size_t>(sh.q.keep);
    double least = std::max(q->least, 1e-300);
    if (sh.m == 1) {
        oneround(&t, &sh);
    } else {
        // The goal from an estimate down in small steps: a pass costs far more the
        // lower its goal, so that overshooting the best by much would cost most.
        double estimate = bounds[sh.m - 1];
        if (sh.m >= 3 && bounds[sh.m - 2] > 0)
            estimate *= std::min(1.0, bounds[sh.m - 1] / bounds[sh.m - 2]);
        if (shorter != nullptr && keep == 1 && !q->counting)
            estimate = std::max(estimate, extended(&t, shorter));
        for (int step = 0; !sh.stopped; step++) {
            double goal = estimate * std::pow(2.0, -0.25 * step);
            pass(&t, &sh, std::max(goal, least));
            if (sh.kept.size() >= keep || goal <= least)
                break;
        }
    }
    end->proven = !sh.stopped;
    end->nodes = sh.nodes;
    end->seconds = std::chrono::duration<double>(stopclock::now() - start).count();
    *best = sh.kept;
    return !sh.kept.empty();
}

}  // namespace

int differentialbounds(const cipherview *v, int rounds, const searchlimits *l, double *best,
                       characteristic *found, searchend *end, int *proven)
{
    best[0] = 1;
    *end = {1, 0, 0};
    characteristic previous{};
    for (int k = 1; k <= rounds; k++) {
        if (l != nullptr && l->seconds > 0 && end->seconds >= l->seconds) {
            end->proven = 0;
            return 0;
        }
        differentialquery q = {k, 1, 0, 0};
        searchlimits left = timeleft(l, end->seconds);
        std::vector<characteristic> c;
        searchend e;
        int ok = searchwith(v, &q, best, k > 1 ? &previous : nullptr, &left, &c, &e);
        end->proven = end->proven && e.proven;
        end->nodes += e.nodes;
        end->seconds += e.seconds;
        if (!ok)
            return 0;
        if (proven != nullptr)
            proven[k] = end->proven;
        best[k] = c[0].p;
        previous = c[0];
        if (found != nullptr)
            found[k] = c[0];
        if (l != nullptr && l->show.show != nullptr)
            l->show.show(l->show.context, "searching the best characteristics", k, rounds);
    }
    return 1;
}

int differentialsearch(const cipherview *v, const differentialquery *q, const double *bounds,
                       const searchlimits *l, std::vector<characteristic> *best, searchend *end)
{
    double own[17];
    characteristic shorter[17];
    searchend first = {1, 0, 0};
    int have = 0;
    if (bounds == nullptr) {
        if (q->rounds > 1 && !differentialbounds(v, q->rounds - 1, l, own, shorter, &first)) {
            *end = first;
            return 0;
        }
        bounds = own;
        have = q->rounds > 1;
    }
    searchlimits left = timeleft(l, first.seconds);
    int found =
        searchwith(v, q, bounds, have ? &shorter[q->rounds - 1] : nullptr, &left, best, end);
    end->proven = end->proven && first.proven;
    end->nodes += first.nodes;
    end->seconds += first.seconds;
    return found;
}
