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
#include <thread>

#include "attack.h"
#include "blocks.h"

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
    searchlimits limits = {60, s->show};
    lineartrail t;
    searchend end;
    if (!linearsearch(v, &q, nullptr, &limits, &t, &end)) {
        r->why = !end.proven ? "the search for approximations ran out of time"
                             : "no linear approximation of these S-boxes reaches the rounds";
        return;
    }
    r->trails.push_back(t);
    r->searchcut = !end.proven;
    double bias = t.correlation / 2;
    r->predicted = std::ceil(4 / (bias * bias));
    long texts = s->texts > 0 ? s->texts : static_cast<long>(r->predicted);
    r->texts = texts;
    if (texts > mosttexts) {
        r->why = "the approximation needs more texts than this program encrypts (2^26)";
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
// counts[(e1 * 64 + en) * 2 + parity].
struct equation {
    lineartrail t;
    int box1, boxn;
    std::vector<long> counts;
};

// The equation of a trail placed at round `first` of an N-round cipher: K1 is guessed
// when it starts at round 2, KN when it ends at round N - 1.
equation placed(const cipherview *v, lineartrail t, int first, int rounds)
{
    t.first = first;
    int box1 = first == 2 ? onebox(v, t.r0) : -1;
    int boxn = first + t.rounds - 1 == rounds - 1 ? onebox(v, t.ln) : -1;
    return {t, box1, boxn, std::vector<long>(8192)};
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

// Algorithm 2 with the best approximation of rounds 2 to N-1 and its reading backwards.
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
    searchlimits limits = {60, s->show};
    linearquery q = {rounds - 2, 255, 1, 255, 1, 0};
    if (linearsearch(v, &q, nullptr, &limits, &t, &end)) {
        eqs.push_back(placed(v, t, 2, rounds));
        lineartrail back = linearreversed(&t);
        if (back.r0 != t.r0 || back.ln != t.ln || back.l0 != t.l0 || back.rn != t.rn)
            eqs.push_back(placed(v, back, 2, rounds));
    } else {
        linearquery one = {rounds - 1, 255, 1, 255, 8, 0};
        if (!linearsearch(v, &one, nullptr, &limits, &t, &end)) {
            r->why = !end.proven ? "the search for approximations ran out of time"
                                 : "no linear approximation of these S-boxes reaches the rounds";
            return;
        }
        lineartrail back = linearreversed(&t);
        eqs.push_back(placed(v, back, 1, rounds));
        eqs.push_back(placed(v, t, 2, rounds));
        t = back;
    }
    r->searchcut = !end.proven;
    for (const equation &e : eqs)
        r->trails.push_back(e.t);
    double bias = t.correlation / 2;
    r->predicted = std::ldexp(1.0, static_cast<int>(std::ceil(std::log2(16 / (bias * bias)))));
    long texts = s->texts > 0 ? s->texts : static_cast<long>(std::min(r->predicted, 1e18));
    r->texts = texts;
    if (texts > mosttexts) {
        r->why = "the approximation needs more texts than this program encrypts (2^26)";
        return;
    }
    int threads = std::max(1, s->threads);
    uint64_t plain0 = 0, cipher0 = 0;
    // Count each piece of texts in parallel, each thread into counts of its own.
    gathertexts(s, o, texts, &plain0, &cipher0,
                [v, &eqs, threads, rounds](const uint64_t *p, const uint64_t *c, long n) {
                    std::vector<std::vector<long>> part(static_cast<size_t>(threads) * eqs.size(),
                                                        std::vector<long>(8192));
                    auto work = [&](int w) {
                        for (long i = n * w / threads; i < n * (w + 1) / threads; i++) {
                            uint32_t l0, r0, ln, rn;
                            registerof(v, p[i], &l0, &r0);
                            lastroundof(v, c[i], &ln, &rn);
                            for (size_t k = 0; k < eqs.size(); k++) {
                                const equation &e = eqs[k];
                                int e1 = e.box1 < 0 ? 0 : ebox(v, r0, e.box1);
                                int en = e.boxn < 0 ? 0 : ebox(v, ln, e.boxn);
                                int side = equationside(e, rounds, l0, r0, ln, rn);
                                part[static_cast<size_t>(w) * eqs.size() + k]
                                    [static_cast<size_t>(e1) * 128 + static_cast<size_t>(en) * 2 +
                                     static_cast<size_t>(side)]++;
                            }
                        }
                    };
                    std::vector<std::thread> workers;
                    for (int w = 1; w < threads; w++)
                        workers.emplace_back(work, w);
                    work(0);
                    for (std::thread &w : workers)
                        w.join();
                    for (size_t k = 0; k < part.size(); k++)
                        for (size_t x = 0; x < 8192; x++)
                            eqs[k % eqs.size()].counts[x] += part[k][x];
                });

    for (const equation &e : eqs) {
        // The output bits of f the masks take from the S-box computed, for each input.
        int g1[64] = {}, gn[64] = {};
        for (int x = 0; x < 64; x++) {
            if (e.box1 >= 0)
                g1[x] = parity64(e.t.r0 & v->pout[e.box1][v->sbox[e.box1][x]]);
            if (e.boxn >= 0)
                gn[x] = parity64(e.t.ln & v->pout[e.boxn][v->sbox[e.boxn][x]]);
        }
        struct scored {
            int value;
            double score;
        };
        std::vector<scored> all;
        int n1 = e.box1 < 0 ? 1 : 64, nn = e.boxn < 0 ? 1 : 64;
        for (int k1 = 0; k1 < n1; k1++)
            for (int kn = 0; kn < nn; kn++) {
                long zeros = 0;
                for (int e1 = 0; e1 < 64; e1++)
                    for (int en = 0; en < 64; en++)
                        zeros +=
                            e.counts[static_cast<size_t>(e1) * 128 + static_cast<size_t>(en) * 2 +
                                     static_cast<size_t>(g1[e1 ^ k1] ^ gn[en ^ kn])];
                int keybit = (2 * zeros >= texts) == (e.t.correlation > 0) ? 0 : 1;
                // The group's bits: K1's six (if any), KN's six (if any), the key side.
                int value = k1;
                if (e.boxn >= 0)
                    value = value << 6 | kn;
                all.push_back({value << 1 | keybit, std::fabs(static_cast<double>(zeros) -
                                                              static_cast<double>(texts) / 2)});
            }
        std::stable_sort(all.begin(), all.end(),
                         [](const scored &x, const scored &y) { return x.score > y.score; });
        keygroup g;
        g.name = "equation " + std::to_string(r->groups.size() + 1);
        if (e.box1 >= 0)
            for (int j = 0; j < 6; j++)
                g.bits.push_back({{1, 6 * e.box1 + j}});
        if (e.boxn >= 0)
            for (int j = 0; j < 6; j++)
                g.bits.push_back({{rounds, 6 * e.boxn + j}});
        g.bits.push_back(keyside(&e.t, e.t.first));
        for (size_t k = 0; k < all.size() && k < 16; k++) {
            g.values.push_back(all[k].value);
            g.scores.push_back(all[k].score);
        }
        g.chosen = g.values[0];
        r->groups.push_back(g);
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
