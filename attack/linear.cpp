// Linear cryptanalysis of DES reduced to 1 to 16 rounds (Matsui), with known plaintexts.
//
// Algorithm 1 (up to 3 rounds): an approximation of all the rounds; the share of texts
// for which its text side is 0 gives the XOR of round-key bits on its key side.
// Algorithm 2 (from 4 rounds): an approximation of rounds 2 to N-1 whose masks next to
// rounds 1 and N need the output of one S-box there: for each value of that S-box's six
// key bits in K1 and in KN the texts are counted, and the value whose count is farthest
// from half gives those 12 bits and the key side's XOR. The same approximation read
// backwards gives a second equation, on two other S-boxes.
#include <algorithm>
#include <cmath>

#include "attack.h"
#include "blocks.h"
#include "keysystem.h"
#include "parallel.h"
#include "wordsdes.h"

namespace {

const long mosttexts = 1L << 26;

// The key side of a trail: round i of the trail is round first + i of the cipher.
std::vector<keyterm> keyside(const lineartrail *t, int first)
{
    std::vector<keyterm> terms;
    for (int i = 0; i < t->rounds; i++)
        for (int j = 0; j < 48; j++)
            if ((t->gamma[i] >> (47 - j)) & 1)
                terms.push_back({first + i, j});
    return terms;
}

// The parity of the text side of an expression with masks l0, r0 (plaintext halves
// after IP) and ln, rn (the halves after the last round).
int textside(uint32_t l0, uint32_t r0, uint32_t ln, uint32_t rn, uint32_t ml0, uint32_t mr0,
             uint32_t mln, uint32_t mrn)
{
    return parity64((l0 & ml0) ^ (r0 & mr0) ^ (ln & mln) ^ (rn & mrn));
}

// Known texts in pieces, each piece handed to `count` (first text kept for the key
// search), with the progress shown on long runs.
template <class F>
void gathertexts(const attacksettings *s, const textsource *o, long texts, uint64_t *plain0,
                 uint64_t *cipher0, F count)
{
    const long piece = 1L << 16;
    std::vector<uint64_t> plain(static_cast<size_t>(std::min(texts, piece))), cipher(plain.size());
    int showing = s->show.show != nullptr && texts >= 4 * piece;
    for (long done = 0; done < texts;) {
        long n = std::min(piece, texts - done);
        o->known(o->context, n, plain.data(), cipher.data());
        if (done == 0) {
            *plain0 = plain[0];
            *cipher0 = cipher[0];
        }
        count(plain.data(), cipher.data(), n);
        done += n;
        if (showing)
            s->show.show(s->show.context, "encrypting and counting", static_cast<double>(done),
                         static_cast<double>(texts));
    }
}

// Algorithm 1 with the best approximation of all the rounds.
void algorithm1(const cipherview *v, const attacksettings *s, const textsource *o, attackresult *r)
{
    r->method = byalgorithm1;
    linearquery q = anytrail(s->rounds);
    searchlimits limits = {60, {nullptr, nullptr}};
    lineartrail t;
    searchend end;
    if (!linearsearch(v, &q, nullptr, &limits, &t, &end)) {
        r->noattack = end.proven ? nothingreachesrounds : searchbudgetspent;
        return;
    }
    r->trails.push_back(t);
    r->searchcut = !end.proven;
    double bias = t.correlation / 2;
    r->predicted = std::ceil(4 / (bias * bias));
    long texts = s->texts > 0 ? s->texts : static_cast<long>(r->predicted);
    r->texts = texts;
    if (texts > mosttexts) {
        r->noattack = toomanytexts;
        return;
    }
    long zeros = 0;
    uint64_t plain0 = 0, cipher0 = 0;
    gathertexts(s, o, texts, &plain0, &cipher0,
                [v, &t, &zeros](const uint64_t *p, const uint64_t *c, long n) {
                    for (long i = 0; i < n; i++) {
                        uint32_t l0, r0, ln, rn;
                        registerof(v, p[i], &l0, &r0);
                        lastroundof(v, c[i], &ln, &rn);
                        zeros += !textside(l0, r0, ln, rn, t.l0, t.r0, t.ln, t.rn);
                    }
                });
    // Mostly equal to the key side when the correlation is positive, mostly not else.
    int keybit = (2 * zeros >= texts) == (t.correlation > 0) ? 0 : 1;
    keygroup g;
    g.name = "key side";
    g.bits.push_back(keyside(&t, 1));
    long agree = std::max(zeros, texts - zeros);
    g.values = {keybit, 1 - keybit};
    g.scores = {static_cast<double>(agree), static_cast<double>(texts - agree)};
    g.chosen = keybit;
    r->groups.push_back(g);
    keyfinish(v, s, o, plain0, cipher0, r);
}

// One equation of Algorithm 2: a trail of rounds 2 to N-1 (or 1 to N-1, or 2 to N),
// the S-boxes computed in round 1 and round N next to it (or -1), and the texts
// counted by their six input bits there and the parity of the text side:
// counts[(e1 * 64 + en) * 2 + parity]. An equation that leans on another (`on` >= 0)
// takes the key bits of the S-box it shares with it (in K1 when shared1, in KN when
// sharedn) from that one's best candidate.
struct equation {
    lineartrail t;
    int box1, boxn;
    std::vector<long> counts;
    int on, shared1, sharedn;
};

// The equation of a trail placed at round `first` of an N-round cipher: K1 is guessed
// when it starts at round 2, KN when it ends at round N - 1.
equation placed(const cipherview *v, lineartrail t, int first, int rounds)
{
    t.first = first;
    int box1 = first == 2 ? onebox(v, t.r0) : -1;
    int boxn = first + t.rounds - 1 == rounds - 1 ? onebox(v, t.ln) : -1;
    return {t, box1, boxn, std::vector<long>(8192), -1, 0, 0};
}

// The parity of an equation's text side: the masks next to round 1 on L0 and R0 (on
// R0 = L1 and L0, the part of R1 beside f1, when K1 is guessed), and next to round N on
// L(N) and R(N) (on R(N), the part of L(N-1) beside fN, and L(N) = R(N-1)).
int equationside(const equation &e, int rounds, uint32_t l0, uint32_t r0, uint32_t ln, uint32_t rn)
{
    int last = e.t.first + e.t.rounds - 1;
    uint32_t start = e.t.first == 2 ? (r0 & e.t.l0) ^ (l0 & e.t.r0) : (l0 & e.t.l0) ^ (r0 & e.t.r0);
    uint32_t end =
        last == rounds - 1 ? (rn & e.t.ln) ^ (ln & e.t.rn) : (ln & e.t.ln) ^ (rn & e.t.rn);
    return parity64(start ^ end);
}

// The Walsh-Hadamard transform of n numbers (n a power of 2), in place.
void walsh(std::vector<int64_t> *a)
{
    size_t n = a->size();
    for (size_t h = 1; h < n; h *= 2)
        for (size_t i = 0; i < n; i += 2 * h)
            for (size_t j = i; j < i + h; j++) {
                int64_t x = (*a)[j], y = (*a)[j + h];
                (*a)[j] = x + y;
                (*a)[j + h] = x - y;
            }
}

// T - N/2 for every value k1 * 64 + kn of the two S-boxes' key bits: the texts for which
// the text side plus the bits the S-boxes give equals 0, less half of them, counted at
// once for all values as the correlation of the counts' differences with the S-boxes'
// signs (by the Walsh-Hadamard transform).
std::vector<double> deviations(const cipherview *v, const equation &e)
{
    std::vector<int64_t> diff(4096), sign(4096);
    for (size_t x = 0; x < 4096; x++)
        diff[x] = e.counts[2 * x] - e.counts[2 * x + 1];
    // The output bits of f the masks take from the S-boxes computed, for each input.
    for (int e1 = 0; e1 < 64; e1++)
        for (int en = 0; en < 64; en++) {
            int g = 0;
            if (e.box1 >= 0)
                g ^= parity64(e.t.r0 & v->pout[e.box1][v->sbox[e.box1][e1]]);
            if (e.boxn >= 0)
                g ^= parity64(e.t.ln & v->pout[e.boxn][v->sbox[e.boxn][en]]);
            sign[static_cast<size_t>(e1) * 64 + static_cast<size_t>(en)] = g ? -1 : 1;
        }
    walsh(&diff);
    walsh(&sign);
    for (size_t x = 0; x < 4096; x++)
        diff[x] *= sign[x];
    walsh(&diff);
    std::vector<double> d(4096);
    for (size_t x = 0; x < 4096; x++)
        d[x] = static_cast<double>(diff[x]) / 4096 / 2;
    return d;
}

// The key side bit the count says, for the deviation d of an equation whose trail has
// the correlation cor: the side is 0 when the text side is mostly 0 and cor > 0, or
// mostly 1 and cor < 0.
int sidebit(double d, double cor) { return (d >= 0) == (cor > 0) ? 0 : 1; }

// An equation's group: the six key bits of the S-boxes it computes in K1 and KN (those
// it does not take from the equation it leans on) and its key side; every value of them
// with its score, the deviation |T - N/2| for the side the count says and its negative
// for the other side, best first (the first `keep`). lean1, leann: the key bits of the
// shared S-boxes, from the equation it leans on (-1: none).
keygroup equationgroup(const cipherview *v, const equation &e, int rounds, int lean1, int leann,
                       size_t keep, const std::string &name)
{
    std::vector<double> d = deviations(v, e);
    struct scored {
        int value;
        double score;
    };
    std::vector<scored> all;
    int n1 = e.box1 < 0 || lean1 >= 0 ? 1 : 64, nn = e.boxn < 0 || leann >= 0 ? 1 : 64;
    for (int a = 0; a < n1; a++)
        for (int b = 0; b < nn; b++) {
            int k1 = e.box1 < 0 ? 0 : lean1 >= 0 ? lean1 : a;
            int kn = e.boxn < 0 ? 0 : leann >= 0 ? leann : b;
            double dev = d[static_cast<size_t>(k1) * 64 + static_cast<size_t>(kn)];
            int value = n1 == 64 ? a : 0;
            if (nn == 64)
                value = value << 6 | b;
            int side = sidebit(dev, e.t.correlation);
            all.push_back({value << 1 | side, std::fabs(dev)});
            all.push_back({value << 1 | (1 - side), -std::fabs(dev)});
        }
    std::stable_sort(all.begin(), all.end(),
                     [](const scored &x, const scored &y) { return x.score > y.score; });
    keygroup g;
    g.name = name;
    if (e.box1 >= 0 && lean1 < 0)
        for (int j = 0; j < 6; j++)
            g.bits.push_back({{1, 6 * e.box1 + j}});
    if (e.boxn >= 0 && leann < 0)
        for (int j = 0; j < 6; j++)
            g.bits.push_back({{rounds, 6 * e.boxn + j}});
    g.bits.push_back(keyside(&e.t, e.t.first));
    for (size_t k = 0; k < all.size() && k < keep; k++) {
        g.values.push_back(all[k].value);
        g.scores.push_back(all[k].score);
    }
    g.chosen = g.values[0];
    // The log of the likelihood ratio grows by 4 |bias| per text of |T - N/2|.
    g.weight = 2 * std::fabs(e.t.correlation);
    // A key bit an S-box's output does not depend on (under the masks) moves no count.
    if (e.box1 >= 0 && lean1 < 0)
        for (int j = 0; j < 6; j++) {
            int moves = 0;
            for (int x = 0; x < 64 && !moves; x++)
                moves = parity64(e.t.r0 & v->pout[e.box1][v->sbox[e.box1][x]]) !=
                        parity64(e.t.r0 & v->pout[e.box1][v->sbox[e.box1][x ^ (32 >> j)]]);
            if (!moves)
                g.undetermined |= 1 << (static_cast<int>(g.bits.size()) - 1 - j);
        }
    if (e.boxn >= 0 && leann < 0) {
        int at = e.box1 >= 0 && lean1 < 0 ? 6 : 0;
        for (int j = 0; j < 6; j++) {
            int moves = 0;
            for (int x = 0; x < 64 && !moves; x++)
                moves = parity64(e.t.ln & v->pout[e.boxn][v->sbox[e.boxn][x]]) !=
                        parity64(e.t.ln & v->pout[e.boxn][v->sbox[e.boxn][x ^ (32 >> j)]]);
            if (!moves)
                g.undetermined |= 1 << (static_cast<int>(g.bits.size()) - 1 - at - j);
        }
    }
    return g;
}

// Equations that lean on the two of Algorithm 2 (the best approximation forward and
// backward): approximations of the same rounds with one end at an S-box a main
// equation computes and the other at another S-box, and approximations of one round
// more with their one end there; each read forward and backward. Those whose |bias| is
// at least a sixth of the main ones', each search within a number of branches.
void leaning(const cipherview *v, int rounds, std::vector<equation> *eqs)
{
    const equation main = (*eqs)[0];
    double least = std::fabs(main.t.correlation) / 6;
    // Each search stops at the same place on every run: at most 2^22 branches.
    searchlimits limits = {0, {nullptr, nullptr}, 1L << 22};
    for (int which = 0; which < 2 && main.box1 >= 0 && main.boxn >= 0; which++) {
        // The end S-box: the K1 one of the forward equation, or of the backward one.
        int box = which == 0 ? main.box1 : main.boxn;
        std::vector<equation> found;
        linearquery q = {rounds - 2, 1 << box, 1, 255, 1, least};
        static lineartrail pairs[9][9];
        int have[9][9];
        searchend end;
        double bounds[17];
        searchend boundsend;
        if (!linearbounds(v, rounds - 2, &limits, bounds, nullptr, &boundsend))
            return;
        if (linearendpairs(v, &q, bounds, &limits, pairs, have, &end))
            for (int last = 0; last < 9; last++)
                if (have[box][last] && last != (which == 0 ? main.boxn : main.box1))
                    found.push_back(placed(v, pairs[box][last], 2, rounds));
        linearquery longer = {rounds - 1, 1 << box, 1, 255, 8, least};
        lineartrail t;
        if (linearsearch(v, &longer, nullptr, &limits, &t, &end))
            found.push_back(placed(v, t, 2, rounds));
        for (equation &e : found) {
            // Forward: its K1 S-box is the one S-box of K1 the main equation (forward or
            // backward) computes; backward: its KN S-box is that equation's KN one.
            equation forward = e, backward;
            lineartrail back = linearreversed(&e.t);
            backward =
                e.t.rounds == rounds - 2 ? placed(v, back, 2, rounds) : placed(v, back, 1, rounds);
            forward.on = which;
            forward.shared1 = 1;
            backward.on = 1 - which;
            backward.sharedn = 1;
            eqs->push_back(forward);
            eqs->push_back(backward);
        }
    }
}

// The key bits an equation's group gives (the S-boxes it does not take from the one
// it leans on, and its key side), added to sys; the rank it adds.
int addbits(const cipherview *v, const equation &e, int rounds, keysystem *sys)
{
    int before = sys->n;
    auto add = [v, sys](int round, int bit) {
        addequation(sys, uint64_t{1} << (63 - v->keybit[round - 1][bit]), 0);
    };
    if (e.box1 >= 0 && !e.shared1)
        for (int j = 0; j < 6; j++)
            add(1, 6 * e.box1 + j);
    if (e.boxn >= 0 && !e.sharedn)
        for (int j = 0; j < 6; j++)
            add(rounds, 6 * e.boxn + j);
    uint64_t side = 0;
    for (const keyterm &t : keyside(&e.t, e.t.first))
        side ^= uint64_t{1} << (63 - v->keybit[t.round - 1][t.bit]);
    if (side != 0)
        addequation(sys, side, 0);
    return sys->n - before;
}

// Keep of the equations that lean on the main ones the likeliest (largest |bias|
// first) that give key bits the others do not, until at most `left` of the key bits the
// rounds use are left to the key search: each one more multiplies the combinations the
// search goes through while it divides the keys each leaves.
void selectleaning(const cipherview *v, int rounds, size_t mains, int left,
                   std::vector<equation> *eqs)
{
    keysystem sys{};
    for (size_t k = 0; k < mains; k++)
        addbits(v, (*eqs)[k], rounds, &sys);
    int used = popcount64(keybitsused(v, rounds));
    std::vector<equation> rest(eqs->begin() + static_cast<long>(mains), eqs->end());
    std::stable_sort(rest.begin(), rest.end(), [](const equation &a, const equation &b) {
        return std::fabs(a.t.correlation) > std::fabs(b.t.correlation);
    });
    eqs->resize(mains);
    for (const equation &e : rest) {
        if (used - sys.n <= left)
            break;
        keysystem trial = sys;
        if (addbits(v, e, rounds, &trial) > 0) {
            sys = trial;
            eqs->push_back(e);
        }
    }
}

// Algorithm 2 with the best approximation of rounds 2 to N-1 and its reading backwards,
// and the equations that lean on them.
void algorithm2(const cipherview *v, const attacksettings *s, const textsource *o, attackresult *r)
{
    r->method = byalgorithm2;
    int rounds = s->rounds;
    // Rounds 2 to N-1 with one S-box computed at each end; failing that, rounds 1 to
    // N-1 with one computed in round N, and that approximation read backwards over
    // rounds 2 to N.
    std::vector<equation> eqs;
    lineartrail t;
    searchend end;
    searchlimits limits = {60, {nullptr, nullptr}};
    linearquery q = {rounds - 2, 255, 1, 255, 1, 0};
    if (linearsearch(v, &q, nullptr, &limits, &t, &end)) {
        eqs.push_back(placed(v, t, 2, rounds));
        lineartrail back = linearreversed(&t);
        if (back.r0 != t.r0 || back.ln != t.ln || back.l0 != t.l0 || back.rn != t.rn)
            eqs.push_back(placed(v, back, 2, rounds));
    } else {
        linearquery one = {rounds - 1, 255, 1, 255, 8, 0};
        if (!linearsearch(v, &one, nullptr, &limits, &t, &end)) {
            r->noattack = end.proven ? nothingreachesrounds : searchbudgetspent;
            return;
        }
        lineartrail back = linearreversed(&t);
        eqs.push_back(placed(v, back, 1, rounds));
        eqs.push_back(placed(v, t, 2, rounds));
        t = back;
    }
    r->searchcut = !end.proven;
    size_t mains = eqs.size();
    double bias = t.correlation / 2;
    r->predicted = std::ldexp(1.0, static_cast<int>(std::ceil(std::log2(16 / (bias * bias)))));
    long texts = s->texts > 0 ? s->texts : static_cast<long>(std::min(r->predicted, 1e18));
    r->texts = texts;
    if (texts > mosttexts) {
        for (const equation &e : eqs)
            r->trails.push_back(e.t);
        r->noattack = toomanytexts;
        return;
    }
    if (mains == 2) {
        leaning(v, rounds, &eqs);
        selectleaning(v, rounds, mains, 20, &eqs);
    }
    for (const equation &e : eqs)
        r->trails.push_back(e.t);
    r->leaningfrom = mains;
    int threads = std::max(1, s->threads);
    uint64_t plain0 = 0, cipher0 = 0;
    blockperm ip, back;
    permmake(v->tables.ip, &ip);
    permmake(v->ipminverse, &back);
    // Count each piece of texts in parallel, each thread into counts of its own.
    gathertexts(
        s, o, texts, &plain0, &cipher0,
        [v, &eqs, threads, rounds, &ip, &back](const uint64_t *p, const uint64_t *c, long n) {
            size_t ne = eqs.size();
            std::vector<std::vector<long>> part(static_cast<size_t>(threads) * ne,
                                                std::vector<long>(8192));
            auto work = [&](int w) {
                for (long i = n * w / threads; i < n * (w + 1) / threads; i++) {
                    uint64_t lr = permuted(&ip, p[i]), rl = permuted(&back, c[i]);
                    uint32_t l0 = static_cast<uint32_t>(lr >> 32), r0 = static_cast<uint32_t>(lr);
                    uint32_t rn = static_cast<uint32_t>(rl >> 32), ln = static_cast<uint32_t>(rl);
                    for (size_t k = 0; k < ne; k++) {
                        const equation &e = eqs[k];
                        int e1 = e.box1 < 0 ? 0 : ebox(v, r0, e.box1);
                        int en = e.boxn < 0 ? 0 : ebox(v, ln, e.boxn);
                        int side = equationside(e, rounds, l0, r0, ln, rn);
                        part[static_cast<size_t>(w) * ne + k][static_cast<size_t>(e1) * 128 +
                                                              static_cast<size_t>(en) * 2 +
                                                              static_cast<size_t>(side)]++;
                    }
                }
            };
            parallel(threads, work);
            for (size_t k = 0; k < part.size(); k++)
                for (size_t x = 0; x < 8192; x++)
                    eqs[k % ne].counts[x] += part[k][x];
        });

    // The two main equations first; then those that lean on one of them, with its best
    // candidate's key bits of the S-box they share.
    for (size_t k = 0; k < eqs.size(); k++) {
        const equation &e = eqs[k];
        int lean1 = -1, leann = -1;
        std::string name = "equation " + std::to_string(k + 1);
        if (e.on >= 0) {
            const keygroup &g = r->groups[static_cast<size_t>(e.on)];
            const equation &m = eqs[static_cast<size_t>(e.on)];
            // The main group's value: K1's six bits, KN's six bits, the side.
            int best = g.values[0];
            if (e.shared1)
                lean1 = m.boxn >= 0 ? best >> 7 : best >> 1;
            if (e.sharedn)
                leann = (best >> 1) & 63;
            name += " (given equation " + std::to_string(e.on + 1) + ")";
        }
        r->groups.push_back(equationgroup(v, e, rounds, lean1, leann, e.on >= 0 ? 128 : 256, name));
    }
    keyfinish(v, s, o, plain0, cipher0, r);
}

}  // namespace

void linearattack(const cipherview *v, const attacksettings *s, const textsource *o,
                  attackresult *r)
{
    r->rounds = s->rounds;
    if (s->rounds <= 3)
        algorithm1(v, s, o, r);
    else
        algorithm2(v, s, o, r);
}
