// The attacker's key search: DES on words from the loaded tables against the test's own
// DES and the engine, the search's counts the same whatever the threads do, its limit,
// and the check of the key found against as many known texts as a wrong key needs to
// fail with probability 1 - 2^-40.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "attack.h"
#include "blocks.h"
#include "oracle.h"
#include "referencedes.h"
#include "standardview.h"
#include "standard.h"
#include "wordsdes.h"

namespace {

// S-box b of the standard, for the six bits x (first bit most significant).
int sbox(int b, int x) { return standards[b][16 * (((x >> 4) & 2) | (x & 1)) + ((x >> 1) & 15)]; }

TEST(WordsDes, AgreesWithTheTestsOwnDesForEveryNumberOfRounds)
{
    const cipherview *v = standardview();
    std::mt19937_64 random(5);
    for (int rounds = 1; rounds <= 16; rounds++) {
        wordsdes w;
        wordsmake(v, rounds, &w);
        for (int i = 0; i < 50; i++) {
            uint64_t key = random(), plain = random();
            referencedes ref(plain, key, false, rounds);
            uint64_t k[16];
            wordskeys(&w, key, k);
            wordstext t = wordstextof(v, &w, plain, ref.result);
            EXPECT_EQ(t.l0, ref.l[0]);
            EXPECT_EQ(t.r0, ref.r[0]);
            uint32_t l, r;
            wordsrun(&w, t.l0, t.r0, k, &l, &r);
            EXPECT_EQ(l, ref.l[rounds]) << rounds;
            EXPECT_EQ(r, ref.r[rounds]) << rounds;
            for (int n = 0; n < rounds; n++)
                EXPECT_EQ(k[n], ref.k[n + 1]) << rounds;
            // The right key always passes the first test; four keys at once agree.
            EXPECT_TRUE(wordsmaymap(&w, &t, k)) << rounds;
            uint64_t four[4][16];
            for (int j = 0; j < 4; j++)
                wordskeys(&w, j == 2 ? key : key ^ (uint64_t{1} << (8 * j + 1)), four[j]);
            unsigned pass = wordsmaymap4(&w, &t, four);
            EXPECT_EQ((pass >> 2) & 1, 1u) << rounds;
            for (int j = 0; j < 4; j++)
                EXPECT_EQ((pass >> j) & 1, static_cast<unsigned>(wordsmaymap(&w, &t, four[j])));
        }
    }
}

TEST(WordsDes, AgreesWithTheEngineOnEditedTables)
{
    // Rows of random values (not permutations), P and E shuffled: the words follow them.
    std::mt19937_64 random(9);
    for (int set = 0; set < 4; set++) {
        destables e;
        standardstate(&e);
        for (int b = 0; b < 8; b++)
            for (int row = 0; row < 4; row++)
                for (int c = 0; c < 16; c++)
                    e.sboxes[c][row][b] = static_cast<int>(random() % 16);
        std::shuffle(e.p, e.p + 32, random);
        for (int p = 0; p < 48; p++)
            e.expansion[p] = static_cast<int>(random() % 32) + 1;
        static cipherview v;
        ASSERT_TRUE(viewmake(&e, &v));
        for (int rounds : {1, 2, 5, 8, 16}) {
            wordsdes w;
            wordsmake(&v, rounds, &w);
            for (int i = 0; i < 20; i++) {
                uint64_t key = random(), plain = random();
                uint64_t cipher = transformblock(&e, plain, key, rounds);
                uint64_t k[16];
                wordskeys(&w, key, k);
                wordstext t = wordstextof(&v, &w, plain, cipher);
                uint32_t l, r;
                wordsrun(&w, t.l0, t.r0, k, &l, &r);
                EXPECT_EQ(l, t.l) << set << " " << rounds;
                EXPECT_EQ(r, t.r) << set << " " << rounds;
                EXPECT_TRUE(wordsmaymap(&w, &t, k));
            }
        }
    }
}

// Three groups of S-boxes of K8 with a wrong candidate ahead of the secret's, three
// with the secret's alone: the search tries the combinations likeliest first, the
// secret's last, each over the 2^20 keys the 36 round-key bits leave.
struct searchcase {
    attackresult r{};
    oracle *o = nullptr;
};

void keysearch(const cipherview *v, uint64_t secret, int threads, int limit, searchcase *x)
{
    destables e = v->tables;
    x->o = oraclenew(&e, secret, 8, 3, threads);
    textsource source = oraclesource(x->o);
    uint64_t plain, cipher;
    source.known(source.context, 1, &plain, &cipher);
    referencedes ref(plain, secret, false, 8);
    attacksettings s = {8, 0, 1, limit, threads, {nullptr, nullptr}};
    x->r.searchbits = -1;
    for (int b = 0; b < 6; b++) {
        keygroup g;
        g.name = "S" + std::to_string(b + 1) + " of K8";
        for (int t = 0; t < 6; t++)
            g.bits.push_back({{8, 6 * b + t}});
        int right = static_cast<int>((ref.k[8] >> (42 - 6 * b)) & 63);
        if (b < 3) {
            g.values = {right ^ 21, right};
            g.scores = {10, 9.0 - b};
        } else {
            g.values = {right};
            g.scores = {10};
        }
        g.chosen = g.values[0];
        x->r.groups.push_back(g);
    }
    keyfinish(v, &s, &source, plain, cipher, &x->r);
}

TEST(KeySearch, CountsTheSameWhateverTheThreadsDo)
{
    const cipherview *v = standardview();
    const uint64_t secret = 0x0e329232ea6d0d73u;
    long trials = -1;
    for (int threads : {1, 2, 3}) {
        searchcase x;
        keysearch(v, secret, threads, 32, &x);
        ASSERT_TRUE(x.r.found) << threads << ": " << x.r.outcome;
        EXPECT_EQ(x.r.key & x.r.used, secret & x.r.used);
        EXPECT_EQ(x.r.searchbits, 20);
        EXPECT_EQ(x.r.combinations, 8) << "the secret's combination is the least likely";
        EXPECT_GT(x.r.trials, 7L << 20);
        EXPECT_LE(x.r.trials, 8L << 20);
        if (trials >= 0) {
            EXPECT_EQ(x.r.trials, trials) << threads << " threads";
        }
        trials = x.r.trials;
        EXPECT_EQ(x.r.planned, 8.0 * (1 << 20));
        // The key found was checked on the text searched with and on more known texts,
        // asked of the oracle: every transform it ran is counted.
        EXPECT_EQ(x.r.checktexts, keychecktexts(v));
        EXPECT_EQ(x.r.extratexts, x.r.checktexts - 1);
        EXPECT_EQ(oracleevaluations(x.o), 1 + x.r.extratexts);
        for (const keygroup &g : x.r.groups)
            EXPECT_EQ(g.chosen, g.values.back());
        oracledelete(x.o);
    }
}

TEST(KeySearch, ExactlyTheLimitIsWithinIt)
{
    const cipherview *v = standardview();
    const uint64_t secret = 0x3b3898371520f75eu;
    searchcase within;
    keysearch(v, secret, 2, 20, &within);
    EXPECT_TRUE(within.r.searched) << "2^20 keys within the limit 2^20";
    EXPECT_FALSE(within.r.found);
    EXPECT_EQ(within.r.trials, 1L << 20);
    EXPECT_EQ(within.r.combinations, 1);
    EXPECT_EQ(within.r.keymiss, limitreached);
    oracledelete(within.o);
    searchcase beyond;
    keysearch(v, secret, 2, 19, &beyond);
    EXPECT_FALSE(beyond.r.searched);
    EXPECT_EQ(beyond.r.searchbits, 20) << "what --search-limit must be to run it";
    EXPECT_EQ(beyond.r.trials, 0);
    EXPECT_EQ(beyond.r.keymiss, beyondlimit);
    EXPECT_GT(beyond.r.estimate, 0);
    oracledelete(beyond.o);
}

// The most share of inputs on which two key values of one S-box give the same output,
// below all of them: the test's own difference table's zero column.
TEST(KeySearch, ChecksOnEnoughTextsForTwoToTheMinus40)
{
    double most = 0;
    for (int b = 0; b < 8; b++)
        for (int d = 1; d < 64; d++) {
            int equal = 0;
            for (int x = 0; x < 64; x++)
                equal += sbox(b, x) == sbox(b, x ^ d);
            most = std::max(most, equal / 64.0);
        }
    int texts = static_cast<int>(std::floor(40 / -std::log2(most))) + 1;
    EXPECT_EQ(keychecktexts(standardview()), texts);
    EXPECT_LT(std::pow(most, texts), std::ldexp(1.0, -40));
    EXPECT_GE(std::pow(most, texts - 1), std::ldexp(1.0, -40));
    EXPECT_EQ(texts, 21) << "the largest share is 16 of 64";
}

// The differential attack of one and two rounds, whose texts leave many keys that map
// one text: every key it reports encrypts as the secret does.
TEST(KeySearch, NoWrongKeyAtOneAndTwoRounds)
{
    destables e;
    standardstate(&e);
    std::mt19937_64 random(2024);
#ifdef __SANITIZE_ADDRESS__
    const int keys = 20;
#else
    const int keys = 60;
#endif
    for (int rounds = 1; rounds <= 2; rounds++)
        for (int k = 0; k < keys; k++) {
            uint64_t secret = random();
            oracle *o = oraclenew(&e, secret, rounds, random(), 1);
            textsource source = oraclesource(o);
            attacksettings s = {rounds, 0, random(), 32, 1, {nullptr, nullptr}};
            attackresult r{};
            r.searchbits = -1;
            differentialattack(standardview(), &s, &source, &r);
            oracledelete(o);
            ASSERT_TRUE(r.found) << rounds << " rounds, key " << k << ": " << r.outcome;
            for (int i = 0; i < 64; i++) {
                uint64_t block = random();
                referencedes mine(block, r.key, false, rounds),
                    theirs(block, secret, false, rounds);
                ASSERT_EQ(mine.result, theirs.result)
                    << rounds << " rounds: key " << std::hex << r.key << " for " << secret;
            }
        }
}

}  // namespace
