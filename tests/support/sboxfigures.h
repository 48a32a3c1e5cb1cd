// The tests' own figures of an S-box (s[x] for the 6-bit input x, the first bit the
// most significant), each computed by its definition: the largest entry and the zero
// entries of the difference distribution table, the largest |NS(a, b) - 32| of the
// linear approximation table, and Coppersmith's criteria S-3 to S-7.
#ifndef DES_TESTS_SBOXFIGURES_H
#define DES_TESTS_SBOXFIGURES_H

#include <algorithm>
#include <cstdlib>
#include <vector>

inline int ownpopcount(int v)
{
    int n = 0;
    for (; v != 0; v >>= 1)
        n += v & 1;
    return n;
}

struct ownfigures {
    int ddtmax = 0, zeros = 0, latmax = 0;
    bool criteria[5] = {true, true, true, true, true};  // S-3 to S-7
};

inline ownfigures ownsboxfigures(const std::vector<int> &s)
{
    ownfigures f;
    auto at = [&s](int x) { return s[static_cast<size_t>(x)]; };
    for (int dx = 1; dx < 64; dx++) {
        int count[16] = {};
        for (int x = 0; x < 64; x++)
            count[at(x) ^ at(x ^ dx)]++;
        for (int c : count) {
            f.ddtmax = std::max(f.ddtmax, c);
            f.zeros += c == 0;
            f.criteria[4] = f.criteria[4] && c <= 16;  // at most 8 of the 32 pairs
        }
    }
    for (int a = 1; a < 64; a++)
        for (int b = 1; b < 16; b++) {
            int ns = 0;
            for (int x = 0; x < 64; x++)
                ns += ownpopcount(x & a) % 2 == ownpopcount(at(x) & b) % 2;
            f.latmax = std::max(f.latmax, std::abs(ns - 32));
        }
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            int d = x ^ y, out = ownpopcount(at(x) ^ at(y));
            if (x != y && (x & 33) == (y & 33) && out == 0)
                f.criteria[0] = false;  // a row (outer bits 1 and 6) holds a value twice
            if (ownpopcount(d) == 1 && out < 2)
                f.criteria[1] = false;  // one input bit: at least two output bits
            if (d == 12 && out < 2)
                f.criteria[2] = false;  // the two middle bits: at least two output bits
            if ((d & 48) == 48 && (d & 3) == 0 && out == 0)
                f.criteria[3] = false;  // first two bits differ, last two agree: outputs differ
        }
    return f;
}

#endif
