// The oracle: the secret key, the tables and the number of rounds, and the engine's
// transform run for every text the attacker asks for.
#include "oracle.h"

#include <random>
#include <thread>
#include <vector>

#include "blocks.h"

struct oracle {
    destables tables;  // loaded, flags cleared; each thread runs on a copy
    uint64_t key;
    int rounds;
    int threads;
    std::mt19937_64 random;  // the known plaintexts
    long evaluations;
};

oracle *oraclenew(const destables *e, uint64_t key, int rounds, uint64_t seed, int threads)
{
    return new oracle{*e, key, rounds, threads < 1 ? 1 : threads, std::mt19937_64(seed), 0};
}

void oracledelete(oracle *o) { delete o; }

// Encrypt plain[0..n-1] into cipher with the transform of o->rounds rounds, on a
// copy of the tables per thread.
static void encrypt(oracle *o, long n, const uint64_t *plain, uint64_t *cipher)
{
    auto part = [o, plain, cipher](long from, long to) {
        destables e = o->tables;
        for (long i = from; i < to; i++)
            cipher[i] = transformblock(&e, plain[i], o->key, o->rounds);
    };
    int threads = n < 4096 ? 1 : o->threads;
    std::vector<std::thread> running;
    for (int t = 1; t < threads; t++)
        running.emplace_back(part, n * t / threads, n * (t + 1) / threads);
    part(0, n / threads);
    for (std::thread &t : running)
        t.join();
    o->evaluations += n;
}

// The queries: the attacker's plaintexts, or random ones.
static void chosen(void *context, long n, const uint64_t *plain, uint64_t *cipher)
{
    encrypt(static_cast<oracle *>(context), n, plain, cipher);
}

static void known(void *context, long n, uint64_t *plain, uint64_t *cipher)
{
    oracle *o = static_cast<oracle *>(context);
    for (long i = 0; i < n; i++)
        plain[i] = o->random();
    encrypt(o, n, plain, cipher);
}

textsource oraclesource(oracle *o) { return {o, chosen, known}; }

long oracleevaluations(const oracle *o) { return o->evaluations; }

uint64_t oraclereveal(const oracle *o) { return o->key; }
