// The attacker built alone: this test links the attacker's library and the engine, not
// the oracle's, and hands the attacker a query function of its own. The attacks run and
// find the key, so the attacker needs nothing but the texts it is given: the secret key
// of the program's oracle is out of its reach.
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "attack.h"
#include "blocks.h"
#include "standard.h"

namespace {

// The test's own oracle: the engine's transform under a key the attacker never sees.
struct secretholder {
    destables e;
    uint64_t key;
    int rounds;
    std::mt19937_64 random{7};
};

void encrypt(secretholder *s, long n, const uint64_t *plain, uint64_t *cipher)
{
    int k[64], p[64], c[64];
    unpackbits(s->key, 64, k);
    for (long i = 0; i < n; i++) {
        unpackbits(plain[i], 64, p);
        desrun(&s->e, p, k, c, 0, s->rounds, nullptr);
        cipher[i] = packbits(c, 64);
    }
}

textsource sourceof(secretholder *s)
{
    return {s,
            [](void *c, long n, const uint64_t *plain, uint64_t *cipher) {
                encrypt(static_cast<secretholder *>(c), n, plain, cipher);
            },
            [](void *c, long n, uint64_t *plain, uint64_t *cipher) {
                secretholder *s = static_cast<secretholder *>(c);
                for (long i = 0; i < n; i++)
                    plain[i] = s->random();
                encrypt(s, n, plain, cipher);
            }};
}

TEST(AttackerAlone, FindsTheKeyFromTheQueriesAlone)
{
    for (int rounds : {3, 6}) {
        secretholder s;
        standardstate(&s.e);
        s.key = 0x0e329232ea6d0d73u;
        s.rounds = rounds;
        cipherview v;
        ASSERT_TRUE(viewmake(&s.e, &v));
        textsource source = sourceof(&s);
        attacksettings settings = {rounds, 0, 11, 24, 2, {nullptr, nullptr}};
        attackresult r{};
        r.searchbits = -1;
        differentialattack(&v, &settings, &source, &r);
        ASSERT_TRUE(r.found) << rounds << " rounds: " << r.outcome;
        EXPECT_EQ(r.key & r.used, s.key & r.used) << rounds << " rounds";
    }
}

}  // namespace
