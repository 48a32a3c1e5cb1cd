// The tests' own key schedule on 64-bit numbers with any PC-1 and PC-2 (bit 1 of the
// standard the most significant), and a brute force over keys for the weak keys, the
// involution keys and the semi-weak pairs they make.
#ifndef DES_TESTS_WEAKKEYCOUNT_H
#define DES_TESTS_WEAKKEYCOUNT_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

// The sixteen 48-bit round keys of key.
inline std::vector<uint64_t> ownroundkeys(uint64_t key, const std::vector<int> &pc1,
                                          const std::vector<int> &pc2)
{
    static const int shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
    uint64_t c = 0, d = 0;
    for (size_t j = 0; j < 56; j++) {
        uint64_t bit = (key >> (64 - pc1[j])) & 1;
        if (j < 28)
            c = c << 1 | bit;
        else
            d = d << 1 | bit;
    }
    std::vector<uint64_t> k;
    for (int shift : shifts) {
        for (int t = 0; t < shift; t++) {
            c = ((c << 1) | (c >> 27)) & 0xFFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0xFFFFFFF;
        }
        uint64_t cd = c << 28 | d, kn = 0;
        for (int p : pc2)
            kn = kn << 1 | ((cd >> (56 - p)) & 1);
        k.push_back(kn);
    }
    return k;
}

// A PC-1 drawn from nbits distinct key bits, into *pool in the order drawn: its first
// entries each of them once, the rest of its 56 repeating them at random.
inline std::vector<int> fewbitspc1(std::mt19937 *random, int nbits, std::vector<int> *pool)
{
    pool->clear();
    for (int b = 1; b <= 64; b++)
        pool->push_back(b);
    std::shuffle(pool->begin(), pool->end(), *random);
    pool->resize(static_cast<size_t>(nbits));
    std::vector<int> pc1;
    pc1.reserve(56);
    for (int j = 0; j < 56; j++)
        pc1.push_back(j < nbits ? (*pool)[static_cast<size_t>(j)]
                                : (*pool)[(*random)() % static_cast<unsigned>(nbits)]);
    return pc1;
}

// Every key the key bits of pool make (bit i of the key's number sets pool[i]); the
// others 0.
inline std::vector<uint64_t> everykeyof(const std::vector<int> &pool)
{
    std::vector<uint64_t> keys;
    keys.reserve(size_t{1} << pool.size());
    for (uint64_t m = 0; m < uint64_t{1} << pool.size(); m++) {
        uint64_t k = 0;
        for (size_t i = 0; i < pool.size(); i++)
            if ((m >> i) & 1)
                k |= uint64_t{1} << (64 - pool[i]);
        keys.push_back(k);
    }
    return keys;
}

// The key bits (1 to 64) that change some round key when flipped alone.
inline std::set<int> ownusedbits(const std::vector<int> &pc1, const std::vector<int> &pc2)
{
    std::set<int> used;
    for (int b = 1; b <= 64; b++) {
        std::vector<uint64_t> k = ownroundkeys(uint64_t{1} << (64 - b), pc1, pc2);
        if (std::any_of(k.begin(), k.end(), [](uint64_t kn) { return kn != 0; }))
            used.insert(b);
    }
    return used;
}

// A key with the bits no round key uses 0 or, in the last bit of a byte, set for odd
// parity: as desprobe writes keys out.
inline uint64_t withparity(uint64_t key, const std::set<int> &used)
{
    for (int b = 1; b <= 64; b++)
        if (!used.count(b))
            key &= ~(uint64_t{1} << (64 - b));
    for (int byte = 0; byte < 8; byte++) {
        int last = 8 * byte + 8;
        uint64_t byte8 = (key >> (64 - last)) & 0xFF;
        int ones = 0;
        for (; byte8 != 0; byte8 &= byte8 - 1)
            ones++;
        if (!used.count(last) && ones % 2 == 0)
            key |= uint64_t{1} << (64 - last);
    }
    return key;
}

// Weak keys (all sixteen round keys equal), involution keys (K1 = K16, K2 = K15, ...,
// the round keys not all equal) and semi-weak pairs (the round keys of one those of the
// other reversed), written out as desprobe writes them.
struct weakcount {
    std::set<uint64_t> weak, involution;
    std::set<std::pair<uint64_t, uint64_t>> pairs;
};

// The weak keys, involution keys and semi-weak pairs among `keys`: all of them when the
// keys take every value on the key bits the round keys use.
inline weakcount bruteforce(const std::vector<uint64_t> &keys, const std::vector<int> &pc1,
                            const std::vector<int> &pc2)
{
    std::set<int> used = ownusedbits(pc1, pc2);
    std::map<std::vector<uint64_t>, uint64_t> byschedule;
    for (uint64_t k : keys)
        byschedule[ownroundkeys(k, pc1, pc2)] = withparity(k, used);
    weakcount w;
    for (const auto &[schedule, key] : byschedule) {
        std::vector<uint64_t> reversed(schedule.rbegin(), schedule.rend());
        bool weak = std::count(schedule.begin(), schedule.end(), schedule[0]) == 16;
        if (weak)
            w.weak.insert(key);
        else if (reversed == schedule)
            w.involution.insert(key);
        auto partner = byschedule.find(reversed);
        if (partner != byschedule.end() && partner->second != key)
            w.pairs.insert({std::min(key, partner->second), std::max(key, partner->second)});
    }
    return w;
}

#endif
