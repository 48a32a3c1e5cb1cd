// The rest of the key: the candidates of the groups attacked, combined best first, and
// an exhaustive search over the key bits they leave open, on the engine's transform.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "attack.h"
#include "blocks.h"
#include "keysystem.h"

namespace {

// Try the assignments from..count-1 of the system, spread over threads; the lowest
// one whose key maps plain to cipher, or count. *tried counts the keys tried.
uint64_t search(const cipherview *v, const attacksettings *st, const keysystem *s,
                const uint64_t *free, int nfree, uint64_t plain, uint64_t cipher, uint64_t from,
                uint64_t count, long *tried)
{
    std::atomic<uint64_t> lowest(count);
    std::atomic<uint64_t> done(0);
    std::atomic<int> running(0);
    auto part = [&](uint64_t a, uint64_t b) {
        destables e = v->tables;
        uint64_t n = 0;
        for (uint64_t x = a; x < b && x < lowest.load(std::memory_order_relaxed); x++) {
            if (transformblock(&e, plain, keyof(s, free, nfree, x), st->rounds) == cipher) {
                uint64_t low = lowest.load();
                while (x < low && !lowest.compare_exchange_weak(low, x)) {}
            }
            if (++n % 4096 == 0)
                done += 4096;
        }
        done += n % 4096;
        running--;
    };
    uint64_t total = count - from;
    int threads = total < 65536 ? 1 : std::max(1, st->threads);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(threads));
    running = threads;
    for (int t = 0; t < threads; t++)
        workers.emplace_back(part, from + total * static_cast<uint64_t>(t) / threads,
                             from + total * static_cast<uint64_t>(t + 1) / threads);
    int showing = total >= (1u << 22) && st->show.show != nullptr;
    while (showing && running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        st->show.show(st->show.context, "key search", static_cast<double>(done.load()),
                      static_cast<double>(total));
    }
    for (std::thread &t : workers)
        t.join();
    if (showing)
        st->show.show(st->show.context, "key search", static_cast<double>(total),
                      static_cast<double>(total));
    *tried += static_cast<long>(done.load());
    return lowest.load();
}

// The seconds `trials` keys would take here, from a short run of the transform.
double estimate(const cipherview *v, const attacksettings *s, double trials)
{
    destables e = v->tables;
    auto start = std::chrono::steady_clock::now();
    for (uint64_t k = 0; k < 2000; k++)
        transformblock(&e, 0, k * 0x9e3779b97f4a7c15u, s->rounds);
    double each =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 2000;
    return trials * each / std::max(1, s->threads);
}

// A walk over the combinations of the groups' candidates whose deficits add up to d:
// the deficit of a candidate is how far its score lies below its group's best (in
// counts, or in quarters of a standard deviation of |T - N/2|). Groups set aside are
// left to the exhaustive search.
struct combinations {
    const cipherview *v;
    const attacksettings *s;
    const textsource *o;
    attackresult *r;
    uint64_t plain, cipher;
    std::vector<std::vector<int>> deficit;
    std::vector<int> aside;  // groups whose bits are searched instead
    std::vector<int> choice;
    double budget;        // trials left
    int tries, triesnow;  // combinations tried, in all and with these groups aside
    int stop;

    void walk(size_t g, int d);
    void tryone();
};

// NOLINTNEXTLINE(misc-no-recursion): a depth-first walk, one level per group of key bits
void combinations::walk(size_t g, int d)
{
    if (stop || triesnow >= 256)
        return;
    if (g == r->groups.size()) {
        if (d == 0)
            tryone();
        return;
    }
    if (aside[g]) {
        walk(g + 1, d);
        return;
    }
    for (size_t k = 0; k < deficit[g].size() && !stop; k++)
        if (deficit[g][k] <= d) {
            choice[g] = static_cast<int>(k);
            walk(g + 1, d - deficit[g][k]);
        }
}

// Search the key bits that the chosen candidates leave open.
void combinations::tryone()
{
    keysystem sys{};
    for (size_t g = 0; g < r->groups.size(); g++) {
        if (aside[g])
            continue;
        const keygroup &group = r->groups[g];
        int value = group.values[static_cast<size_t>(choice[g])];
        int nbits = static_cast<int>(group.bits.size());
        for (int i = 0; i < nbits; i++) {
            uint64_t bits = 0;
            for (const keyterm &t : group.bits[static_cast<size_t>(i)])
                bits ^= uint64_t{1} << (63 - v->keybit[t.round - 1][t.bit]);
            if (!addequation(&sys, bits, (value >> (nbits - 1 - i)) & 1))
                return;  // these candidates contradict each other
        }
    }
    uint64_t pivots = 0;
    for (int i = 0; i < sys.n; i++)
        pivots |= sys.pivot[i];
    uint64_t free[64];
    int nfree = 0;
    for (int bit = 63; bit >= 0; bit--)
        if (((r->used & ~pivots) >> bit) & 1)
            free[nfree++] = uint64_t{1} << bit;
    double trials = std::ldexp(1.0, nfree);
    if (tries == 0) {
        r->searchbits = nfree;
        r->estimate = estimate(v, s, trials);
    }
    tries++;
    triesnow++;
    if (trials > budget) {
        stop = 1;
        r->outcome = tries == 1 ? "beyond the search limit"
                                : "the search limit was reached before a key mapped the text";
        return;
    }
    r->searched = 1;
    uint64_t count = uint64_t{1} << nfree, from = 0;
    while (from < count) {
        long before = r->trials;
        uint64_t x = search(v, s, &sys, free, nfree, plain, cipher, from, count, &r->trials);
        r->evaluations += r->trials - before;
        budget -= static_cast<double>(r->trials - before);
        if (x == count)
            return;
        // Check the key on one more known text.
        uint64_t key = keyof(&sys, free, nfree, x), p2, c2;
        o->known(o->context, 1, &p2, &c2);
        r->extratexts++;
        r->evaluations++;
        destables e = v->tables;
        if (transformblock(&e, p2, key, s->rounds) == c2) {
            r->found = 1;
            r->key = key;
            stop = 1;
            // The candidates the key takes are the ones chosen in the end.
            int kn[16][48];
            keyschedule(v, key, kn);
            for (keygroup &g : r->groups)
                g.chosen = groupvalue(&g, kn);
            return;
        }
        from = x + 1;
    }
}

}  // namespace

int groupvalue(const keygroup *g, const int kn[16][48])
{
    int value = 0;
    for (const std::vector<keyterm> &bit : g->bits) {
        int b = 0;
        for (const keyterm &t : bit)
            b ^= kn[t.round - 1][t.bit];
        value = value << 1 | b;
    }
    return value;
}

void keyfinish(const cipherview *v, const attacksettings *s, const textsource *o, uint64_t plain,
               uint64_t cipher, attackresult *r)
{
    r->used = keybitsused(v, s->rounds);
    combinations c;
    c.v = v;
    c.s = s;
    c.o = o;
    c.r = r;
    c.plain = plain;
    c.cipher = cipher;
    c.budget = std::ldexp(1.0, s->searchlimit);
    c.tries = 0;
    c.stop = 0;
    // The unit of the deficits, and how sure each group is of its best candidate.
    std::vector<std::pair<double, size_t>> sureness;
    for (size_t k = 0; k < r->groups.size(); k++) {
        const keygroup &g = r->groups[k];
        double unit = r->method == byalgorithm2 ? std::sqrt(static_cast<double>(r->texts)) / 4 : 1;
        std::vector<int> d;
        for (double score : g.scores)
            d.push_back(static_cast<int>((g.scores[0] - score) / unit));
        c.deficit.push_back(d);
        double second = g.scores.size() > 1 ? g.scores[1] : 0;
        sureness.push_back(
            {(g.scores[0] - second) / (unit * std::sqrt(g.scores[0] / unit + 1)), k});
    }
    std::stable_sort(sureness.begin(), sureness.end());
    c.choice.assign(r->groups.size(), 0);
    c.aside.assign(r->groups.size(), 0);
    // The combinations with the smallest deficits first, at most 256 of them; then the
    // same with the least sure group left to the search, and so on.
    for (size_t aside = 0; aside <= r->groups.size() && !c.stop; aside++) {
        if (aside > 0)
            c.aside[sureness[aside - 1].second] = 1;
        c.triesnow = 0;
        for (int d = 0; d <= 16 && !c.stop && c.triesnow < 256; d++)
            c.walk(0, d);
    }
    if (!r->found && r->outcome.empty())
        r->outcome = "no combination of the leading candidates gave a key that maps the text";
}

int allaffine(const cipherview *v)
{
    for (int b = 0; b < 8; b++)
        if (!v->affine[b])
            return 0;
    return 1;
}
