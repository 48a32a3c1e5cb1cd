// The engine per block, with its key schedule, against OpenSSL's key setup plus one block.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/des.h>

#include "../engine/des.h"

namespace {

struct engine {
    gl64array ip, ipm;
    gl56array ipc1, glicd;
    gl48array ipc2, iet;
    gl32array ipp;
    gl16_4_8array is;
    gl4_16array ibin;
    int desflg = 1, ksflg = 1, cyflg = 1;
};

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

void tobits(uint64_t v, int *bits)
{
    for (int j = 0; j < 64; j++)
        bits[j] = static_cast<int>((v >> (63 - j)) & 1);
}

// des or d_des per block, the tables already in place (flags cleared), all sixteen
// round keys made in every call.
void transform(benchmark::State &state, decltype(des) *direction)
{
    engine e;
    gl64array inpt, key, jotput;
    tobits(0, inpt);
    tobits(0, key);
    des(inpt, key, jotput, &e.desflg, e.ip, e.ipm, &e.ksflg, e.ipc1, e.ipc2, e.glicd, &e.cyflg,
        e.iet, e.ipp, e.is, e.ibin);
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
        direction(blocks[i].data(), keys[i].data(), jotput, &e.desflg, e.ip, e.ipm, &e.ksflg,
                  e.ipc1, e.ipc2, e.glicd, &e.cyflg, e.iet, e.ipp, e.is, e.ibin);
        benchmark::DoNotOptimize(jotput);
        i = (i + 1) % p.size();
    }
}

void des_per_block(benchmark::State &state) { transform(state, des); }
void d_des_per_block(benchmark::State &state) { transform(state, d_des); }

// Reading the three engine table files: one transform with all flags set, less the
// transform with the tables in place measured above.
void table_loading(benchmark::State &state)
{
    gl64array inpt = {}, key = {}, jotput;
    for (auto _ : state) {
        engine e;
        des(inpt, key, jotput, &e.desflg, e.ip, e.ipm, &e.ksflg, e.ipc1, e.ipc2, e.glicd, &e.cyflg,
            e.iet, e.ipp, e.is, e.ibin);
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
