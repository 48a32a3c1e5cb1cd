// Differential cryptanalysis of 7 rounds and more as Biham and Shamir attack 8-round
// DES: an (N-3)-round characteristic; structures of chosen plaintexts that vary the
// outputs of the S-boxes it makes active in round 1, so that each structure holds pairs
// that follow round 1 whatever the key; the pairs that cannot follow the characteristic
// filtered out by what it fixes of rounds N-2 to N; and the key bits of the S-boxes it
// fixes in round N counted jointly (their 30 bits, for the 5-round characteristic
// 405C0000 04000000 of 8-round DES), each pair counting every value of them under
// which it follows the characteristic in round N.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

#include "attack.h"
#include "blocks.h"
#include "jointcount.h"
#include "parallel.h"
#include "random.h"
#include "wordsdes.h"

namespace {

// The output differences an S-box may give for each input difference, as 16-bit masks.
void rowmasks(const cipherview *v, int b, int masks[64])
{
    for (int x = 0; x < 64; x++) {
        masks[x] = 0;
        for (int y = 0; y < 16; y++)
            if (v->ddt[b][x][y] > 0)
                masks[x] |= 1 << y;
    }
}

// The probability of round 1 of a characteristic.
double firstround(const cipherview *v, const characteristic &c)
{
    double p = 1;
    for (int b = 0; b < 8; b++) {
        int x = ebox(v, c.in[0], b);
        if (x != 0)
            p *= v->ddt[b][x][sboxpart(v, c.out[0], b)] / 64.0;
    }
    return p;
}

// P(X >= c) for X of Poisson distribution with mean m.
double poissontail(double m, int c)
{
    if (c <= 0)
        return 1;
    if (m <= 0)
        return 0;
    // The terms from c on, in logarithms: they fall fast once past the mean.
    double sum = 0, term = -m + c * std::log(m) - std::lgamma(c + 1.0);
    for (int k = c; k < c + 400; k++) {
        sum += std::exp(term);
        term += std::log(m) - std::log1p(k);
        if (k > m && std::exp(term) < sum * 1e-12)
            break;
    }
    return std::min(sum, 1.0);
}

// P(X = c) for X of Poisson distribution with mean m.
double poissonat(double m, int c)
{
    if (m <= 0)
        return c == 0 ? 1 : 0;
    return std::exp(-m + c * std::log(m) - std::lgamma(c + 1.0));
}

// P(X >= c) for X of Poisson distribution with mean m; near normal for large means.
double counttail(double m, double c)
{
    if (m > 200)
        return 0.5 * std::erfc((c - 0.5 - m) / std::sqrt(2 * m));
    return c > m + 1000 ? 0 : poissontail(m, static_cast<int>(std::ceil(c)));
}

// The standard normal density at z: exp(-z^2 / 2) / sqrt(2 pi).
double normalat(double z) { return std::exp(-z * z / 2) / 2.5066282746310002; }

}  // namespace

jointplan jointplanfor(const cipherview *v, const characteristic &c, int informative)
{
    jointplan j{};
    j.c = c;
    j.p1 = firstround(v, c);
    int active = sboxesreached(v, c.in[0]);
    j.varied = popcount64(static_cast<uint64_t>(active)) <= 2 ? active : 0;
    j.follow = j.varied != 0 ? c.p / j.p1 : c.p;
    // At most five S-boxes counted jointly: 30 key bits.
    int counted = c.counted & informative;
    for (int b = 0, n = 0; b < 8; b++)
        if ((counted >> b) & 1) {
            if (n++ < 5)
                j.counted |= 1 << b;
        }
    // The differences of L a structure's halves take: every output of the varied S-boxes.
    j.spread.assign(1, 0);
    for (int b = 0; b < 8; b++)
        if ((j.varied >> b) & 1) {
            std::vector<uint32_t> wider;
            for (uint32_t d : j.spread)
                for (int y = 0; y < 16; y++)
                    wider.push_back(d ^ v->pout[b][y]);
            j.spread = wider;
        }
    // Plaintext i of a half takes output y_b of each varied S-box b, the first varied
    // S-box the most significant in i: a pair of halves follows round 1 only where each
    // varied S-box gives the output difference y_b(a) + y_b(b) to its input difference.
    size_t size = j.spread.size();
    j.twins.assign(size * size, 1);
    size_t ones = 0;
    for (size_t a = 0; a < size; a++)
        for (size_t b = 0; b < size; b++) {
            size_t ia = a, ib = b;
            for (int box = 7; box >= 0; box--)
                if ((j.varied >> box) & 1) {
                    int y = static_cast<int>((ia ^ ib) & 15);
                    if (v->ddt[box][ebox(v, c.in[0], box)][y] == 0)
                        j.twins[a * size + b] = 0;
                    ia >>= 4;
                    ib >>= 4;
                }
            ones += j.twins[a * size + b];
        }
    j.twinshare = static_cast<double>(ones) / static_cast<double>(size * size);
    // What the filter knows: round N-2 gives no output difference where E(R') gives no
    // input difference; round N-1 has the output difference L' + R'(N-3) and an input
    // difference known but on the bits round N-2 may change; round N has the output
    // difference R' + L'(N-3) but on those bits.
    int reached = sboxesreached(v, c.rr);
    uint32_t changed = 0;
    for (int b = 0; b < 8; b++)
        if ((reached >> b) & 1)
            changed |= v->pout[b][15];
    j.pass = 1;
    j.suggested = 1;
    for (int b = 0; b < 8; b++) {
        rowmasks(v, b, j.outputs[b]);
        int free = ebox(v, changed, b), fixed = ebox(v, c.lr, b) & ~free;
        j.lastbutone[b] = 0;
        for (int x = 0; x < 64; x++)
            if ((x & ~free) == fixed)
                j.lastbutone[b] |= j.outputs[b][x];
        j.nminus2[b] = (reached >> b) & 1 ? j.outputs[b][ebox(v, c.rr, b)] : 1;
        // The share of random pairs each S-box lets through, and the keys a pair that
        // passes suggests for a counted one.
        j.pass *= popcount64(static_cast<uint64_t>(j.lastbutone[b])) / 16.0;
        int possible = 0, through = 0;
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 16; y++) {
                possible += (j.outputs[b][x] >> y) & 1;
                int any = 0;
                for (int z = 0; z < 16; z++)
                    any = any || (((j.nminus2[b] >> z) & 1) && ((j.outputs[b][x] >> (y ^ z)) & 1));
                through += any;
            }
        j.pass *= through / 1024.0;
        if ((j.counted >> b) & 1)
            j.suggested *= 4096.0 / possible;
    }
    return j;
}

double jointchance(const jointplan *j, double structures)
{
    double keys = std::ldexp(1.0, 6 * popcount64(static_cast<uint64_t>(j->counted)));
    double size = static_cast<double>(j->spread.size());
    double wrong = structures * size * size * j->twinshare * j->pass * j->suggested / keys;
    // Over the right value's count c: the wrong values counted more, and half of those
    // counted as often (ties are tried in the order of their values), are about Poisson
    // in number; the search reaches the right one when fewer than `tries` come first.
    auto reached = [&](double c) {
        double ahead = keys * 0.5 * (counttail(wrong, c) + counttail(wrong, c + 1));
        double fewer = 0;
        for (int k = 0; k < j->tries; k++)
            fewer += poissonat(ahead, k);
        return std::min(fewer, 1.0);
    };
    double right = structures * size * j->follow + wrong, chance = 0;
    if (right <= 200) {
        // At least four: from a count of two or three, the values that two or three
        // pairs happen to suggest together tie with the right one by the dozen.
        for (int c = 4; c <= static_cast<int>(right + 9 * std::sqrt(right)) + 2; c++)
            chance += poissonat(right, c) * reached(c);
    } else {
        // Near normal: over 8 deviations each side in 1/32 of one.
        for (int t = -256; t <= 256; t++)
            chance +=
                normalat(t / 32.0) / 32 * reached(std::round(right + t / 32.0 * std::sqrt(right)));
    }
    return std::min(chance, 1.0);
}

double jointpredict(const jointplan *j)
{
    double size = static_cast<double>(j->spread.size());
    // The fewest structures (of `size` pairs that follow round 1 each, size^2 analyzed)
    // with which the right value is, with probability 0.9, among the `tries` values
    // counted most (Biham and Shamir's signal to noise, the count's tail reckoned whole).
    double low = 0, high = 1;
    while (jointchance(j, high) < 0.9) {
        low = high;
        high *= 2;
        if (high > 1e30)
            return -1;
    }
    // To a whole structure, or to nine digits where doubles hold no more.
    while (high - low > std::max(1.0, high * 1e-9)) {
        double mid = std::floor((low + high) / 2);
        if (jointchance(j, mid) >= 0.9)
            high = mid;
        else
            low = mid;
    }
    // At least sixteen structures: the pairs of one structure share their plaintexts' R
    // (up to the varied S-boxes), and so, with the key, whether they follow the
    // characteristic; with a few structures the right count swings far more than the
    // estimate says (7 rounds: no right value among the 64 best from 8 structures for
    // some keys).
    return std::max(high, 16.0) * size;
}

namespace {

// The S-box outputs within f, P undone, as four bytes' tables: the output of S-box b
// is bits 28 - 4b to 31 - 4b.
struct unpermute {
    uint32_t byplace[4][256];
};

void unpermutemake(const cipherview *v, unpermute *u)
{
    for (int place = 0; place < 4; place++)
        for (int byte = 0; byte < 256; byte++) {
            uint32_t out = 0;
            for (int i = 0; i < 8; i++)
                if ((byte >> (7 - i)) & 1) {
                    int j = 8 * place + i;  // bit j of f
                    for (int t = 0; t < 32; t++)
                        if (v->pfrom[t] == j)
                            out |= 1u << (31 - t);
                }
            u->byplace[place][byte] = out;
        }
}

uint32_t unpermuted(const unpermute *u, uint32_t f)
{
    return u->byplace[0][f >> 24] ^ u->byplace[1][(f >> 16) & 255] ^ u->byplace[2][(f >> 8) & 255] ^
           u->byplace[3][f & 255];
}

// What sifts a pair for the plan: P undone, and the inputs of each S-box that give an
// output difference to an input difference.
struct jointsieve {
    const jointplan *j;
    unpermute unp;
    // solutions[at(b, dx, y)]: the inputs z of S-box b with S(z) + S(z + dx) = y, a mask.
    std::vector<uint64_t> solutions;
    static size_t at(int b, int dx, int y)
    {
        return static_cast<size_t>(b) * 1024 + static_cast<size_t>(dx) * 16 +
               static_cast<size_t>(y);
    }
};

void sievemake(const cipherview *v, const jointplan *j, jointsieve *s)
{
    s->j = j;
    unpermutemake(v, &s->unp);
    s->solutions.assign(8 * 64 * 16, 0);
    for (int b = 0; b < 8; b++)
        for (int z = 0; z < 64; z++)
            for (int dx = 0; dx < 64; dx++)
                s->solutions[jointsieve::at(b, dx, v->sbox[b][z] ^ v->sbox[b][z ^ dx])] |=
                    uint64_t{1} << z;
}

// One text of a pair after the last round: L and R, and E(L), round N's input.
struct lasthalves {
    uint32_t l, r;
    uint64_t el;
};

// Whether the pair passes the filter: round N-1's output difference L' + R'(N-3) and
// round N's R' + L'(N-3) as the characteristic allows. If it does, keys[i] holds the
// values of counted S-box i's key bits under which it follows round N.
int sievepair(const jointsieve *s, const lasthalves &a, const lasthalves &b, uint64_t *keys)
{
    const jointplan *j = s->j;
    uint32_t last = unpermuted(&s->unp, a.l ^ b.l ^ j->c.rr);
    uint32_t outn = unpermuted(&s->unp, a.r ^ b.r ^ j->c.lr);
    uint64_t xn = a.el ^ b.el;
    for (int box = 0; box < 8; box++) {
        int y1 = static_cast<int>((last >> (28 - 4 * box)) & 15);
        int y = static_cast<int>((outn >> (28 - 4 * box)) & 15);
        int x = static_cast<int>((xn >> (42 - 6 * box)) & 63);
        if (!((j->lastbutone[box] >> y1) & 1))
            return 0;
        int any = 0;
        for (int z = 0; z < 16 && !any; z++)
            any = ((j->nminus2[box] >> z) & 1) && ((j->outputs[box][x] >> (y ^ z)) & 1);
        if (!any)
            return 0;
    }
    for (int box = 0, i = 0; box < 8; box++) {
        if (!((j->counted >> box) & 1))
            continue;
        int x1 = static_cast<int>((a.el >> (42 - 6 * box)) & 63);
        int x = static_cast<int>((xn >> (42 - 6 * box)) & 63);
        int y = static_cast<int>((outn >> (28 - 4 * box)) & 15);
        // The keys k with S(x1 + k) + S(x2 + k) = y: x1 + the solutions z.
        uint64_t z = s->solutions[jointsieve::at(box, x, y)], values = 0;
        for (; z != 0; z &= z - 1)
            values |= uint64_t{1} << (__builtin_ctzll(z) ^ x1);
        keys[i++] = values;
    }
    return 1;
}

// The count of the key values of the counted S-boxes, jointly: a walk over their values
// S-box by S-box, keeping at each step the pairs that suggest the value so far, and
// dropping a value as soon as fewer pairs suggest it than the `keep`-th best found.
struct jointcounter {
    const std::vector<uint64_t> *masks;  // masks[pair * boxes + i]: the values S-box i
                                         // suggests for the pair
    int boxes;
    size_t keep;
    std::vector<std::pair<long, uint32_t>> best;  // (count, value), best first
    std::vector<std::vector<uint32_t>> levels;    // the pairs at each step

    long floor() const { return best.size() < keep ? 2 : best.back().first; }

    void record(uint32_t value, long count)
    {
        std::pair<long, uint32_t> e = {count, value};
        auto better = [](const std::pair<long, uint32_t> &a, const std::pair<long, uint32_t> &b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        };
        best.insert(std::upper_bound(best.begin(), best.end(), e, better), e);
        if (best.size() > keep)
            best.pop_back();
    }

    // NOLINTNEXTLINE(misc-no-recursion): one level per S-box counted, at most five
    void walk(int level, uint32_t value)
    {
        const std::vector<uint32_t> &pairs = levels[static_cast<size_t>(level)];
        if (static_cast<long>(pairs.size()) < floor())
            return;
        if (level == boxes) {
            record(value, static_cast<long>(pairs.size()));
            return;
        }
        auto suggested = [&](uint32_t p) {
            return (*masks)[static_cast<size_t>(p) * static_cast<size_t>(boxes) +
                            static_cast<size_t>(level)];
        };
        // This S-box's values the most pairs suggest first, so that the floor rises early
        // and prunes the rest; a value fewer pairs suggest than the floor is not walked.
        long count[64] = {};
        for (uint32_t p : pairs)
            for (uint64_t m = suggested(p); m != 0; m &= m - 1)
                count[__builtin_ctzll(m)]++;
        int order[64];
        for (int k = 0; k < 64; k++)
            order[k] = k;
        std::stable_sort(order, order + 64, [&count](int a, int b) { return count[a] > count[b]; });
        std::vector<uint32_t> &next = levels[static_cast<size_t>(level) + 1];
        for (int k : order) {
            if (count[k] < floor())
                break;
            next.clear();
            for (uint32_t p : pairs)
                if ((suggested(p) >> k) & 1)
                    next.push_back(p);
            walk(level + 1, value << 6 | static_cast<uint32_t>(k));
        }
    }
};

}  // namespace

void jointattack(const cipherview *v, const attacksettings *s, const textsource *o,
                 const jointplan *j, long pairs, attackresult *r)
{
    int rounds = s->rounds;
    const characteristic &c = j->c;
    size_t size = j->spread.size();
    long structures = (pairs + static_cast<long>(size) - 1) / static_cast<long>(size);
    r->structures = structures;
    r->perstructure = static_cast<long>(2 * size);
    r->texts = structures * static_cast<long>(size);

    // The plaintexts: each structure's first half L + d, R and its second half
    // L + d + in(2), R + in(1) for every d of the spread; in the register after IP.
    blockperm toplain, back;
    permmake(v->ipinverse, &toplain);
    permmake(v->ipminverse, &back);
    splitmix random = splitmixstream(s->seed, 1);
    std::vector<uint64_t> plain(2 * static_cast<size_t>(r->texts)), cipher(plain.size());
    for (long k = 0; k < structures; k++) {
        uint64_t base = splitmixnext(&random);
        uint32_t l = static_cast<uint32_t>(base >> 32), rr = static_cast<uint32_t>(base);
        size_t at = static_cast<size_t>(k) * 2 * size;
        for (size_t d = 0; d < size; d++) {
            uint32_t l1 = l ^ j->spread[d];
            plain[at + d] = permuted(&toplain, static_cast<uint64_t>(l1) << 32 | rr);
            plain[at + size + d] =
                permuted(&toplain, static_cast<uint64_t>(l1 ^ c.in[1]) << 32 | (rr ^ c.in[0]));
        }
    }
    chosenciphers(s, o, static_cast<long>(plain.size()), plain.data(), cipher.data());
    // Every pair of a structure's halves through the filter; for those that pass, the
    // values of each counted S-box's key bits under which it follows round N.
    jointsieve sieve;
    sievemake(v, j, &sieve);
    wordsdes w;
    wordsmake(v, rounds, &w);
    size_t boxes = static_cast<size_t>(popcount64(static_cast<uint64_t>(j->counted)));
    std::vector<uint64_t> masks;
    long kept = 0;
    std::vector<lasthalves> halves(2 * size);
    for (long k = 0; k < structures; k++) {
        size_t at = static_cast<size_t>(k) * 2 * size;
        for (size_t t = 0; t < 2 * size; t++) {
            uint64_t rl = permuted(&back, cipher[at + t]);
            halves[t] = {static_cast<uint32_t>(rl), static_cast<uint32_t>(rl >> 32),
                         wordsexpand(&w, static_cast<uint32_t>(rl))};
        }
        for (size_t a = 0; a < size; a++)
            for (size_t b2 = size; b2 < 2 * size; b2++) {
                if (!j->twins[a * size + b2 - size])
                    continue;
                masks.resize(masks.size() + boxes);
                if (sievepair(&sieve, halves[a], halves[b2], &masks[masks.size() - boxes]))
                    kept++;
                else
                    masks.resize(masks.size() - boxes);
            }
    }
    r->analyzed = static_cast<long>(static_cast<double>(structures) *
                                    static_cast<double>(size * size) * j->twinshare);
    r->kept.push_back(kept);
    // A wrong value is counted by the random pairs that pass the filter and suggest it;
    // the right one by those too and by every pair that follows the characteristic.
    r->jointwrong = static_cast<double>(r->analyzed) * j->pass * j->suggested /
                    std::ldexp(1.0, 6 * popcount64(static_cast<uint64_t>(j->counted)));
    r->jointright = static_cast<double>(r->texts) * j->follow + r->jointwrong;
    r->jointchance = jointchance(j, static_cast<double>(structures));
    r->jointtries = j->tries;
    // The joint count, its first values shared out among the threads.
    int threads = std::max(1, s->threads);
    std::vector<jointcounter> counters(static_cast<size_t>(threads));
    // Many pairs kept make the count last seconds to minutes: its progress is shown by
    // the first S-box's values done.
    std::atomic<int> done{0};
    int showing = s->show.show != nullptr && kept >= (1L << 17);
    parallel(threads, [&](int part) {
        jointcounter &jc = counters[static_cast<size_t>(part)];
        jc.masks = &masks;
        jc.boxes = static_cast<int>(boxes);
        jc.keep = 64;
        jc.levels.assign(boxes + 2, {});
        std::vector<uint32_t> all(static_cast<size_t>(kept));
        for (long p = 0; p < kept; p++)
            all[static_cast<size_t>(p)] = static_cast<uint32_t>(p);
        std::vector<uint32_t> &first = jc.levels[1];
        for (int k = part; k < 64; k += threads) {
            first.clear();
            for (uint32_t p : all)
                if ((masks[static_cast<size_t>(p) * boxes] >> k) & 1)
                    first.push_back(p);
            jc.walk(1, static_cast<uint32_t>(k));
            done++;
            if (part == 0 && showing)
                s->show.show(s->show.context, "counting the key values", done.load(), 64);
        }
    });
    if (showing)
        s->show.show(s->show.context, "counting the key values", 64, 64);
    jointcounter all;
    all.keep = 64;
    for (const jointcounter &jc : counters)
        for (const auto &e : jc.best)
            all.record(e.second, e.first);
    keygroup g;
    std::string names;
    for (int b = 0; b < 8; b++)
        if ((j->counted >> b) & 1) {
            names += (names.empty() ? "S" : " S") + std::to_string(b + 1);
            for (int t = 0; t < 6; t++)
                g.bits.push_back({{rounds, 6 * b + t}});
        }
    // A key bit the S-box's output does not depend on moves no count. The first S-box
    // counted holds the value's most significant six bits.
    for (int b = 0, part = static_cast<int>(boxes) - 1; b < 8; b++)
        if ((j->counted >> b) & 1) {
            for (int t = 0; t < 6; t++) {
                int moves = 0;
                for (int x = 0; x < 64 && !moves; x++)
                    moves = v->sbox[b][x] != v->sbox[b][x ^ (32 >> t)];
                if (!moves)
                    g.undetermined |= 1 << (6 * part + 5 - t);
            }
            part--;
        }
    g.name = names + " of K" + std::to_string(rounds);
    for (const auto &e : all.best) {
        g.values.push_back(static_cast<int>(e.second));
        g.scores.push_back(static_cast<double>(e.first));
    }
    if (g.values.empty()) {
        r->outcome = "no value of the counted key bits is suggested by two pairs or more";
        return;
    }
    g.chosen = g.values[0];
    r->groups.push_back(g);
    keyfinish(v, s, o, plain[0], cipher[0], r);
}
