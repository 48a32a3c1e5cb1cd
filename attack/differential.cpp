// Differential cryptanalysis of DES reduced to 1 to 16 rounds (Biham and Shamir): pairs
// of chosen plaintexts with a set difference, the last round's key counted six bits at
// a time, S-box by S-box, from the pairs whose differences say which key values are
// possible.
//
// With N rounds, f in the last round has the output difference R' + L(N-1)' and the
// input L(N) from the ciphertexts. Up to 3 rounds L(N-1)' follows from the plaintext
// difference alone (R0' = 0 for 2 and 3 rounds), so every pair counts. From 4 rounds an
// (N-3)-round characteristic with L' R' after it gives L(N-1)' = L' + f' of round N-2,
// known on the S-boxes that E(R') leaves without a difference: those are counted, from
// the pairs that follow the characteristic (the others are mostly filtered out).
#include <algorithm>
#include <cmath>
#include <random>

#include "attack.h"
#include "blocks.h"
#include "describe.h"
#include "jointcount.h"

namespace {

// The pairs made with one plaintext difference.
struct plan {
    const characteristic *c;  // null: 1 to 3 rounds, a fresh difference for each pair
    int counted;              // the S-boxes counted
    long pairs, kept;
};

// The pairs a characteristic of probability p that counts the S-boxes `counted` needs:
// for p = 1, enough pairs to leave one candidate per S-box (each pair keeps a share
// of the 64 that the difference table gives); else enough for the right key's count to
// stand 4 standard deviations above the wrong keys', fed by the wrong pairs the filter
// lets through (Biham and Shamir's signal-to-noise ratio).
double predictpairs(const cipherview *v, double p, int counted)
{
    double kept = 1;  // the share of random pairs the filter keeps
    double need = 1;
    for (int b = 0; b < 8; b++) {
        if (!((counted >> b) & 1))
            continue;
        double possible = 0, keys = 0, share = 0;
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 16; y++) {
                int n = v->ddt[b][x][y];
                if (n > 0) {
                    possible++;
                    keys += n;
                }
                if (x != 0)
                    share += n / 64.0 * n / 64.0 / 63;  // keys a right pair leaves, / 64
            }
        kept *= possible / 1024;
        if (p >= 1) {
            double n = share > 0 && share < 1 ? std::log(4 * 63.0) / std::log(1 / share) : 1;
            need = std::max(need, std::ceil(n));
        } else {
            need = std::max(need, keys / possible);  // keys a wrong pair suggests
        }
    }
    if (p >= 1)
        return std::max(need, 2.0);
    double noise = kept * need / 64;  // count of a wrong key per pair
    return std::ceil(std::max(16 * noise / (p * p), 8 / p));
}

// Count the pairs of one plan into counts[b][k].
void countpairs(const cipherview *v, plan *pl, const uint64_t *cipher, const uint32_t *knownl,
                long counts[8][64])
{
    for (long i = 0; i < pl->pairs; i++) {
        uint32_t l1, r1, l2, r2;
        lastroundof(v, cipher[2 * i], &l1, &r1);
        lastroundof(v, cipher[2 * i + 1], &l2, &r2);
        // The output difference of f in the last round, where it is known: for every
        // S-box that E(R') leaves without a difference (all of them up to 3 rounds).
        uint32_t fout = r1 ^ r2 ^ (pl->c != nullptr ? pl->c->lr : knownl[i]);
        int known = pl->c != nullptr ? 255 & ~sboxesreached(v, pl->c->rr) : 255;
        int x1[8], x2[8], out[8], right = 1;
        for (int b = 0; b < 8; b++) {
            if (!((known >> b) & 1))
                continue;
            x1[b] = ebox(v, l1, b);
            x2[b] = ebox(v, l2, b);
            out[b] = sboxpart(v, fout, b);
            right = right && v->ddt[b][x1[b] ^ x2[b]][out[b]] > 0;
        }
        if (!right)
            continue;  // a pair no key explains: it does not follow the characteristic
        pl->kept++;
        for (int b = 0; b < 8; b++) {
            if (!((pl->counted >> b) & 1) || x1[b] == x2[b])
                continue;
            for (int k = 0; k < 64; k++)
                if ((v->sbox[b][x1[b] ^ k] ^ v->sbox[b][x2[b] ^ k]) == out[b])
                    counts[b][k]++;
        }
    }
}

// A 32-bit difference drawn at random, not zero.
uint32_t nonzero(std::mt19937_64 *random)
{
    uint32_t d;
    do
        d = static_cast<uint32_t>((*random)() >> 32);
    while (d == 0);
    return d;
}

// The most pairs the attack makes (twice as many plaintexts).
const long mostpairs = 1L << 22;

// From 7 rounds on: of the characteristics found, the one with which the fewest
// plaintexts suffice, as the joint count predicts (structures pass round 1 when it has
// at most two S-boxes active; more S-boxes counted, more key bits to tell apart); Biham
// and Shamir's joint count with it. Returns 0, having done nothing, when no
// characteristic has one or two S-boxes active in round 1: with pairs made one by one
// the pairs that suggest many values together make ties by the dozen in a joint count,
// and the S-boxes are counted one by one instead.
int jointfrom(const cipherview *v, const attacksettings *s, const textsource *o,
              const std::vector<characteristic> &found, int informative, attackresult *r)
{
    const jointplan *best = nullptr;
    std::vector<jointplan> plans;
    std::vector<double> needs;
    plans.reserve(found.size());
    // The key bits left to the search once the counted S-boxes' bits of the last round
    // key are known.
    auto left = [&](const jointplan &j) {
        uint64_t bits = keybitsused(v, s->rounds);
        for (int b = 0; b < 8; b++)
            for (int t = 0; t < 6 && ((j.counted >> b) & 1); t++)
                bits &= ~(uint64_t{1} << (63 - v->keybit[s->rounds - 1][6 * b + t]));
        return popcount64(bits);
    };
    int structured = 0;
    for (const characteristic &c : found)
        if (c.counted != 0) {
            jointplan j = jointplanfor(v, c, informative);
            if (j.varied == 0)
                continue;
            structured = 1;
            // The values, of the 64 kept, whose rest of the key the search can try.
            int spare = s->searchlimit - left(j);
            j.tries = spare < 0 ? 1 : spare >= 6 ? 64 : 1 << spare;
            double need = jointpredict(&j);
            if (need > 0) {
                plans.push_back(j);
                needs.push_back(need);
            }
        }
    if (!structured)
        return 0;
    if (plans.empty()) {
        r->why = "the right value's count would never stand above the wrong ones'";
        return 1;
    }
    // A plan whose rest of the key fits the search limit comes first.
    auto fits = [&](const jointplan &j) { return left(j) <= s->searchlimit; };
    size_t at = 0;
    for (size_t k = 1; k < plans.size(); k++) {
        int kfits = fits(plans[k]), atfits = fits(plans[at]);
        if (kfits > atfits || (kfits == atfits && needs[k] < needs[at]))
            at = k;
    }
    best = &plans[at];
    r->characteristics.push_back(best->c);
    r->predicted = needs[at];
    r->perstructure = static_cast<long>(2 * best->spread.size());
    long pairs =
        s->texts > 0 ? s->texts : static_cast<long>(std::min(std::ceil(r->predicted), 1e18));
    if (pairs > mostpairs) {
        r->noattack = toomanytexts;
        return 1;
    }
    jointattack(v, s, o, best, pairs, r);
    return 1;
}

}  // namespace

void chosenciphers(const attacksettings *s, const textsource *o, long n, const uint64_t *plain,
                   uint64_t *cipher)
{
    const long piece = 1L << 17;
    for (long done = 0; done < n;) {
        long part = std::min(piece, n - done);
        o->chosen(o->context, part, plain + done, cipher + done);
        done += part;
        if (s->show.show != nullptr && n >= 4 * piece)
            s->show.show(s->show.context, "encrypting", static_cast<double>(done),
                         static_cast<double>(n));
    }
}

void differentialattack(const cipherview *v, const attacksettings *s, const textsource *o,
                        attackresult *r)
{
    int rounds = s->rounds;
    r->method = bydifferences;
    r->rounds = rounds;
    std::vector<plan> plans;
    // An affine S-box gives every key the same output difference: nothing to count.
    int informative = 0;
    for (int b = 0; b < 8; b++)
        informative |= !v->affine[b] << b;
    if (rounds <= 3) {
        plans.push_back({nullptr, informative, 0, 0});
        r->predicted = predictpairs(v, 1, informative);
    } else {
        differentialquery q = {rounds - 3, 16, 1, 0};
        searchlimits limits = {60, {nullptr, nullptr}};
        std::vector<characteristic> found;
        searchend end;
        int ok = differentialsearch(v, &q, nullptr, &limits, &found, &end);
        r->searchcut = !end.proven;
        if (!ok) {
            r->noattack = r->searchcut ? searchbudgetspent : nothingreachesrounds;
            return;
        }
        for (characteristic &c : found)
            c.counted &= informative;
        if (rounds >= 7 && jointfrom(v, s, o, found, informative, r))
            return;
        // The best one that counts an S-box that is not affine, and the most probable one
        // that counts one the first does not (of those, the one that adds the most).
        const characteristic *best = nullptr;
        for (const characteristic &c : found)
            if (best == nullptr && c.counted != 0)
                best = &c;
        if (best == nullptr) {
            r->noattack = countedboxesaffine;
            return;
        }
        r->characteristics.push_back(*best);
        int first = best->counted, added = 0;
        const characteristic *second = nullptr;
        for (const characteristic &c : found) {
            int more = popcount64(static_cast<uint64_t>(c.counted & ~first));
            if (more == 0 || (second != nullptr && c.p < second->p))
                continue;
            if (second == nullptr || more > added) {
                second = &c;
                added = more;
            }
        }
        if (second != nullptr && second->p >= best->p / 4)
            r->characteristics.push_back(*second);
        r->predicted = 0;
        for (const characteristic &c : r->characteristics) {
            plans.push_back({nullptr, c.counted, 0, 0});
            r->predicted += predictpairs(v, c.p, c.counted);
        }
        for (size_t i = 0; i < plans.size(); i++)
            plans[i].c = &r->characteristics[i];
    }
    long pairs = s->texts > 0 ? s->texts : static_cast<long>(std::min(r->predicted, 1e18));
    pairs = std::max(pairs, 1L);
    if (pairs > mostpairs) {
        r->noattack = toomanytexts;
        r->texts = pairs;
        return;
    }
    r->texts = pairs;
    r->quartets = r->characteristics.size() == 2;
    int quartets = quartetsmade(r);
    if (quartets)
        r->texts = pairs = (pairs + 3) / 4 * 4;  // four pairs from each quartet
    for (size_t i = 0; i < plans.size(); i++)
        plans[i].pairs = characteristicpairs(pairs, plans.size(), i);

    // The chosen plaintexts, two per pair or four per quartet.
    std::mt19937_64 random(s->seed);
    std::vector<uint64_t> plain(static_cast<size_t>(chosenplaintexts(r)));
    std::vector<uint32_t> knownl(static_cast<size_t>(pairs));
    size_t at = 0;
    if (quartets) {
        const characteristic &one = r->characteristics[0], &two = r->characteristics[1];
        for (size_t q = 0; q < plain.size(); q += 4) {
            uint32_t l = static_cast<uint32_t>(random() >> 32),
                     rr = static_cast<uint32_t>(random());
            plain[q] = plaintextof(v, l, rr);
            plain[q + 1] = plaintextof(v, l ^ one.l0, rr ^ one.r0);
            plain[q + 2] = plaintextof(v, l ^ two.l0, rr ^ two.r0);
            plain[q + 3] = plaintextof(v, l ^ one.l0 ^ two.l0, rr ^ one.r0 ^ two.r0);
        }
    } else {
        for (plan &pl : plans)
            for (long i = 0; i < pl.pairs; i++, at++) {
                uint32_t l = static_cast<uint32_t>(random() >> 32),
                         rr = static_cast<uint32_t>(random());
                uint32_t dl, dr;
                if (pl.c != nullptr) {
                    dl = pl.c->l0;
                    dr = pl.c->r0;
                } else if (rounds == 1) {
                    dl = 0;  // f sees R0' and gives R1' + L0'
                    dr = nonzero(&random);
                } else {
                    dl = nonzero(&random);  // R0' = 0: L(N-1)' is L0' (3 rounds) or 0 (2)
                    dr = 0;
                }
                knownl[at] = rounds == 1 || rounds == 3 ? dl : 0;
                plain[2 * at] = plaintextof(v, l, rr);
                plain[2 * at + 1] = plaintextof(v, l ^ dl, rr ^ dr);
            }
    }
    std::vector<uint64_t> cipher(plain.size());
    chosenciphers(s, o, static_cast<long>(plain.size()), plain.data(), cipher.data());

    // The ciphertexts of the pairs, two by two, the first characteristic's first.
    std::vector<uint64_t> paired(2 * static_cast<size_t>(pairs));
    for (long i = 0; i < pairs; i++) {
        long first, second;
        pairplaintexts(r, i, &first, &second);
        paired[2 * static_cast<size_t>(i)] = cipher[static_cast<size_t>(first)];
        paired[2 * static_cast<size_t>(i) + 1] = cipher[static_cast<size_t>(second)];
    }
    long counts[8][64] = {};
    at = 0;
    int counted = 0;
    for (plan &pl : plans) {
        countpairs(v, &pl, paired.data() + 2 * at, knownl.data() + at, counts);
        at += static_cast<size_t>(pl.pairs);
        r->kept.push_back(pl.kept);
        counted |= pl.counted;
    }
    if (r->characteristics.empty())
        r->kept.clear();

    // One group per S-box counted: the six bits of the last round key it takes.
    for (int b = 0; b < 8; b++) {
        if (!((counted >> b) & 1))
            continue;
        keygroup g;
        g.name = "S" + std::to_string(b + 1) + " of K" + std::to_string(rounds);
        for (int t = 0; t < 6; t++)
            g.bits.push_back({{rounds, 6 * b + t}});
        std::vector<int> order(64);
        for (int k = 0; k < 64; k++)
            order[static_cast<size_t>(k)] = k;
        std::stable_sort(order.begin(), order.end(),
                         [&counts, b](int x, int y) { return counts[b][x] > counts[b][y]; });
        for (size_t k = 0; k < 64; k++) {
            g.values.push_back(order[k]);
            g.scores.push_back(static_cast<double>(counts[b][order[k]]));
        }
        g.chosen = g.values[0];
        // A key bit the S-box's output does not depend on moves no count.
        for (int t = 0; t < 6; t++) {
            int moves = 0;
            for (int x = 0; x < 64 && !moves; x++)
                moves = v->sbox[b][x] != v->sbox[b][x ^ (32 >> t)];
            if (!moves)
                g.undetermined |= 32 >> t;
        }
        r->groups.push_back(g);
    }
    keyfinish(v, s, o, plain[0], cipher[0], r);
}
