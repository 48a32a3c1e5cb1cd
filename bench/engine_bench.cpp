// The engine per block, with its key schedule, against OpenSSL's key setup plus one block.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/des.h>

#include "bitvector.h"

namespace {

struct pair {
    uint64_t block, key;
};

std::vector<pair> pairs()
{
    std::mt19937_64 random(5);
    std::vector<pair> p(256);
    for (pair &x : p)
        x = {random(), random()};
    return p;
}

// des or d_des per block, the tables already in place (flags cleared), all sixteen
// round keys made in every call.
void transform(benchmark::State &state, decltype(des) *direction)
{
    standardstate e;
    gl64array inpt = {}, key = {}, jotput;
    transform(&e, des, inpt, key, jotput);  // load the tables
    std::vector<pair> p = pairs();
    std::vector<std::vector<int>> blocks, keys;
    for (const pair &x : p) {
        blocks.emplace_back(64);
        keys.emplace_back(64);
        tobits(x.block, blocks.back().data());
        tobits(x.key, keys.back().data());
    }
    size_t i = 0;
    for (auto _ : state) {
        transform(&e, direction, blocks[i].data(), keys[i].data(), jotput);
        benchmark::DoNotOptimize(jotput);
        i = (i + 1) % p.size();
    }
}

void des_per_block(benchmark::State &state) { transform(state, des); }
void d_des_per_block(benchmark::State &state) { transform(state, d_des); }

// Reading the three engine table files: one transform with all flags set (the
// transform alone, with the tables in place, is measured above).
void table_loading(benchmark::State &state)
{
    gl64array inpt = {}, key = {}, jotput;
    for (auto _ : state) {
        standardstate e;
        transform(&e, des, inpt, key, jotput);
        benchmark::DoNotOptimize(jotput);
    }
}

// OpenSSL: key setup and one block, as the engine makes its key schedule in every call.
void openssl_setkey_and_block(benchmark::State &state, int direction)
{
    std::vector<pair> p = pairs();
    size_t i = 0;
    for (auto _ : state) {
        DES_cblock k, in, out;
        for (int b = 0; b < 8; b++) {
            k[b] = static_cast<unsigned char>(p[i].key >> (56 - 8 * b));
            in[b] = static_cast<unsigned char>(p[i].block >> (56 - 8 * b));
        }
        DES_key_schedule schedule;
        DES_set_key_unchecked(&k, &schedule);
        DES_ecb_encrypt(&in, &out, &schedule, direction);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % p.size();
    }
}

void openssl_encrypt(benchmark::State &state) { openssl_setkey_and_block(state, DES_ENCRYPT); }
void openssl_decrypt(benchmark::State &state) { openssl_setkey_and_block(state, DES_DECRYPT); }

BENCHMARK(des_per_block);
BENCHMARK(d_des_per_block);
BENCHMARK(openssl_encrypt);
BENCHMARK(openssl_decrypt);
BENCHMARK(table_loading);

}  // namespace

BENCHMARK_MAIN();
