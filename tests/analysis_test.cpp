// analysis/ in-process: the facts about tables and desprobe's verdict against the
// test's own computations (its own DES, difference and linear tables, key schedule and
// brute force over keys) and the published values: the standard S-boxes' figures, the
// weak and semi-weak keys of FIPS 74, the samples' figures with their standard errors,
// and the verdict's codes for each edit a student makes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "probe.h"
#include "process.h"
#include "referencedes.h"
#include "sboxes.h"
#include "sboxfigures.h"
#include "standard.h"
#include "weakkeycount.h"

namespace {

// The shipped tables, read by the engine's reader.
void shipped(destables *e, gl4_16array hex)
{
    glerror err;
    ASSERT_TRUE(tablesread(tabledir().c_str(), e, &err)) << err.why;
    ASSERT_TRUE(hexread(tabledir().c_str(), hex, &err)) << err.why;
}

// The integers of a shipped table file.
std::vector<int> fileintegers(const std::string &name)
{
    std::vector<int> v;
    for (const std::string &t : tabletokens(name))
        v.push_back(std::stoi(t));
    return v;
}

// A standard S-box as a function of 6 bits, from the test's own DES: the entry in the
// row of the outer bits and the column of the inner bits.
std::vector<int> ownsbox(int b)
{
    std::vector<int> s(64);
    for (int x = 0; x < 64; x++)
        s[static_cast<size_t>(x)] =
            referencedes::sbox(b)[16 * (((x >> 4) & 2) | (x & 1)) + ((x >> 1) & 15)];
    return s;
}

TEST(Analysis, StandardTablesAreTheShippedFiles)
{
    destables e, standard;
    gl4_16array hex;
    shipped(&e, hex);
    standardstate(&standard);
    for (int t = 0; t < tablecount; t++) {
        int a[64], b[64];
        tableentries(&e, hex, t, a);
        tableentries(&standard, hex, t, b);
        EXPECT_TRUE(std::equal(a, a + tableinfos[t].size, b)) << tableinfos[t].name;
        EXPECT_EQ(tabledifferences(&e, hex, t), 0) << tableinfos[t].name;
    }
    char names[200];
    EXPECT_EQ(differingtables(&e, names, sizeof names), 0);
    EXPECT_STREQ(names, "");
}

// The layouts: an S-box's entries row by row are what the cipher function looks up at
// the row of the outer bits and the column of the inner bits; the 4-bit forms value by
// value, most significant bit first, are the forms it gives.
TEST(Analysis, LayoutsAreTheCipherFunctions)
{
    std::mt19937 random(3);
    destables e;
    standardstate(&e);
    int entries[64], back[64], formbitlist[64];
    for (int b = 0; b < 8; b++) {
        for (int &x : entries)
            x = static_cast<int>(random() % 16);
        setsboxentries(e.sboxes, b, entries);
        sboxentries(e.sboxes, b, back);
        EXPECT_TRUE(std::equal(entries, entries + 64, back));
        for (int x = 0; x < 64; x++)
            EXPECT_EQ(sboxvalue(e.sboxes, e.forms, b, x),
                      entries[16 * (((x >> 4) & 2) | (x & 1)) + ((x >> 1) & 15)]);
    }
    // Forms that read each value as its complement.
    for (int v = 0; v < 16; v++)
        for (int t = 0; t < 4; t++)
            formbitlist[4 * v + t] = ((15 - v) >> (3 - t)) & 1;
    setformbits(e.forms, formbitlist);
    formbits(e.forms, back);
    EXPECT_TRUE(std::equal(formbitlist, formbitlist + 64, back));
    int form[16];
    formvalues(e.forms, form);
    for (int v = 0; v < 16; v++)
        EXPECT_EQ(form[v], 15 - v);
    for (int x = 0; x < 64; x++)
        EXPECT_EQ(sboxvalue(e.sboxes, e.forms, 7, x),
                  15 - entries[16 * (((x >> 4) & 2) | (x & 1)) + ((x >> 1) & 15)]);
}

// Every entry that differs from the standard's, with its row and column as the files
// lay them out and both values, five and more of them too; the tables named.
TEST(Analysis, TablesComparedWithTheStandards)
{
    struct comparecase {
        int table;
        std::vector<std::pair<int, int>> edits;  // (index in file order, new value)
        std::vector<std::vector<int>> expected;  // entry, row, column (new, old from the file)
        const char *names;                       // differingtables
    };
    const comparecase cases[] = {
        {tableip, {{0, 50}, {1, 58}}, {{1, 1, 1}, {2, 1, 2}}, "IP"},
        {tablepc2, {{47, 1}}, {{48, 8, 6}}, "PC-2"},
        {tables1 + 4, {{40, 0}}, {{41, 2, 8}}, "S5"},
        {tablep,
         {{0, 1}, {5, 2}, {9, 3}, {17, 4}, {26, 5}, {31, 6}},
         {{1, 1, 1}, {6, 2, 2}, {10, 3, 2}, {18, 5, 2}, {27, 7, 3}, {32, 8, 4}},
         "P"},
        {tablebits, {{23, 0}}, {{24, 5, 4}}, "4-bit forms in cyfuni.dat"},
        {tablehex, {{40, 0}}, {{41, 10, 1}}, ""},
    };
    const std::vector<int> files[4] = {fileintegers("desinp.dat"), fileintegers("ksinpu.dat"),
                                       fileintegers("cyfuni.dat"), fileintegers("hex.dat")};
    // Where each table starts in its file.
    const int file[tablecount] = {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3};
    const int start[tablecount] = {0,   64,  0,   56,  0,   48,  80,  144,
                                   208, 272, 336, 400, 464, 528, 592, 0};
    for (const comparecase &c : cases) {
        destables e;
        gl4_16array hex;
        shipped(&e, hex);
        int values[64];
        tableentries(&e, hex, c.table, values);
        for (auto [i, v] : c.edits)
            values[i] = v;
        // Back into the tables through the file's integers, as the reader would.
        std::vector<int> edited = files[file[c.table]];
        std::copy(values, values + tableinfos[c.table].size, edited.begin() + start[c.table]);
        tempdir dir;
        copytables(dir.path);
        std::string text;
        for (int x : edited)
            text += std::to_string(x) + " ";
        const char *names[4] = {"desinp.dat", "ksinpu.dat", "cyfuni.dat", "hex.dat"};
        writefile(dir.path + "/" + names[file[c.table]], text);
        glerror err;
        ASSERT_TRUE(tablesread(dir.path.c_str(), &e, &err));
        ASSERT_TRUE(hexread(dir.path.c_str(), hex, &err));

        entrydifference d[64];
        int n = tablecompare(&e, hex, c.table, d);
        ASSERT_EQ(n, static_cast<int>(c.expected.size())) << tableinfos[c.table].name;
        EXPECT_EQ(tabledifferences(&e, hex, c.table), n);
        for (int k = 0; k < n; k++) {
            const std::vector<int> &x = c.expected[static_cast<size_t>(k)];
            int at = start[c.table] + x[0] - 1;
            EXPECT_EQ(d[k].entry, x[0]);
            EXPECT_EQ(d[k].row, x[1]) << "entry " << x[0];
            EXPECT_EQ(d[k].column, x[2]) << "entry " << x[0];
            EXPECT_EQ(d[k].standard, files[file[c.table]][static_cast<size_t>(at)]);
            EXPECT_EQ(d[k].file, edited[static_cast<size_t>(at)]);
        }
        char list[200];
        differingtables(&e, list, sizeof list);
        EXPECT_STREQ(list, c.names);
    }
    // A whole S-box replaced: its 64 entries.
    destables e;
    standardstate(&e);
    int other[64];
    for (int i = 0; i < 64; i++)
        other[i] = (standards[7][i] + 1) % 16;
    setsboxentries(e.sboxes, 7, other);
    EXPECT_EQ(tablecompare(&e, nullptr, tables1 + 7, nullptr), 64);
}

// The standard S-boxes: the published figures (difference tables' maximum 16, Biham and
// Shamir; |NS - 32| at most 18, 16, 16, 16, 20, 14, 18, 16, Matsui), the zero entries
// counted by the test itself, and every criterion S-3 to S-7 holds (Coppersmith).
TEST(Analysis, StandardSBoxFigures)
{
    const int zeros[8] = {195, 204, 193, 307, 225, 185, 218, 219};
    const int latmax[8] = {18, 16, 16, 16, 20, 14, 18, 16};
    destables e;
    standardstate(&e);
    int sbox[8][64];
    sboxvalues(e.sboxes, e.forms, sbox);
    for (int b = 0; b < 8; b++) {
        std::vector<int> own = ownsbox(b);
        EXPECT_TRUE(std::equal(own.begin(), own.end(), sbox[b])) << "S" << b + 1;
        ownfigures o = ownsboxfigures(own);
        sboxfacts f;
        sboxexamine(sbox[b], &f);
        EXPECT_EQ(f.ddtmax, 16) << "S" << b + 1;
        EXPECT_EQ(o.zeros, zeros[b]) << "S" << b + 1;
        EXPECT_EQ(f.ddtzeros, zeros[b]) << "S" << b + 1;
        EXPECT_EQ(o.latmax, latmax[b]) << "S" << b + 1;
        EXPECT_EQ(f.latmax, latmax[b]) << "S" << b + 1;
        EXPECT_FALSE(f.affine);
        for (int c = 0; c < criterioncount; c++)
            EXPECT_TRUE(f.criteria[c].holds) << "S" << b + 1 << " " << criterionnames[c];
        // Every entry of both tables against the test's own count.
        int ddt[64][16], lat[64][16];
        sboxddt(sbox[b], ddt);
        sboxlat(sbox[b], lat);
        for (int a = 0; a < 64; a++)
            for (int y = 0; y < 16; y++) {
                int pairs = 0, agree = 0;
                for (int x = 0; x < 64; x++) {
                    pairs += (own[static_cast<size_t>(x)] ^ own[static_cast<size_t>(x ^ a)]) == y;
                    agree +=
                        ownpopcount(x & a) % 2 == ownpopcount(own[static_cast<size_t>(x)] & y) % 2;
                }
                EXPECT_EQ(ddt[a][y], pairs) << "S" << b + 1 << " DDT " << a << " " << y;
                EXPECT_EQ(lat[a][y], agree) << "S" << b + 1 << " LAT " << a << " " << y;
            }
        EXPECT_EQ(ddt[0][0], 64);
        EXPECT_EQ(lat[0][0], 64);
    }
}

// S-boxes that break each criterion, S-6 at every difference it covers, and random ones:
// every figure as the test computes it by definition, and each counter-example given
// breaks its criterion.
TEST(Analysis, SBoxFiguresAndCriteriaByTheirDefinitions)
{
    std::vector<std::vector<int>> boxes;
    std::vector<int> s1 = ownsbox(0);
    auto edited = [&](int x, int y, int value) {
        std::vector<int> s = s1;
        s[static_cast<size_t>(y)] = value < 0 ? s[static_cast<size_t>(x)] : value;
        boxes.push_back(s);
    };
    edited(0, 2, -1);               // S-3: a row holds a value twice
    edited(0, 32, s1[0] ^ 1);       // S-4: one input bit, one output bit
    edited(0, 12, s1[0] ^ 8);       // S-5: the middle bits, one output bit
    for (int d : {48, 52, 56, 60})  // S-6: each difference 11xx00
        edited(3, 3 ^ d, -1);
    edited(3, 3 ^ 49, -1);  // 110001: not a difference S-6 covers
    std::vector<int> linear(64);
    for (int x = 0; x < 64; x++)
        linear[static_cast<size_t>(x)] = (x >> 1) & 15;  // affine: S-7 fails
    boxes.push_back(linear);
    std::mt19937 random(5);
    for (int t = 0; t < 20; t++) {
        std::vector<int> s(64);
        for (int &v : s)
            v = static_cast<int>(random() % 16);
        boxes.push_back(s);
    }
    int s6fails = 0;
    for (size_t i = 0; i < boxes.size(); i++) {
        const std::vector<int> &s = boxes[i];
        ownfigures o = ownsboxfigures(s);
        sboxfacts f;
        sboxexamine(s.data(), &f);
        EXPECT_EQ(f.ddtmax, o.ddtmax) << i;
        EXPECT_EQ(f.ddtzeros, o.zeros) << i;
        EXPECT_EQ(f.latmax, o.latmax) << i;
        for (int c = 0; c < criterioncount; c++) {
            const criterioncheck &k = f.criteria[c];
            EXPECT_EQ(k.holds != 0, o.criteria[c]) << i << " " << criterionnames[c];
            if (k.holds)
                continue;
            int d = k.x ^ k.y,
                out = ownpopcount(s[static_cast<size_t>(k.x)] ^ s[static_cast<size_t>(k.y)]);
            if (c != criterionpairs) {
                EXPECT_LT(k.x, k.y) << i << " " << criterionnames[c];  // the first pair found
            }
            switch (c) {
            case criterionrows:
                EXPECT_TRUE(k.x != k.y && (d & 33) == 0 && out == 0) << i;
                break;
            case criterionone:
                EXPECT_TRUE(ownpopcount(d) == 1 && out < 2) << i;
                break;
            case criterionmiddle:
                EXPECT_TRUE(d == 12 && out < 2) << i;
                break;
            case criterionfirst:
                EXPECT_TRUE((d & 48) == 48 && (d & 3) == 0 && out == 0) << i;
                break;
            default: {
                int pairs = 0;
                for (int x = 0; x < 64; x++)
                    pairs += (s[static_cast<size_t>(x)] ^ s[static_cast<size_t>(x ^ k.x)]) == k.y;
                EXPECT_EQ(pairs / 2, k.n) << i;
                EXPECT_GT(k.n, 8) << i;
            }
            }
        }
        s6fails += !f.criteria[criterionfirst].holds;
        if (i >= 3 && i < 7) {
            EXPECT_FALSE(f.criteria[criterionfirst].holds) << "difference " << (i - 3) * 4 + 48;
        }
    }
    EXPECT_GE(s6fails, 4);
}

// Tables that are permutations or not; inverse IP against IP; affine S-boxes.
TEST(Analysis, Structure)
{
    struct usecase {
        std::vector<int> table;
        int lo, hi;
        std::vector<int> twice, never;
    };
    const usecase uses[] = {
        {{1, 2, 3, 4}, 1, 4, {}, {}},
        {{2, 2, 3, 3, 1}, 1, 5, {2, 3}, {4, 5}},
        {{0, 15, 15, 15}, 0, 15, {15}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const usecase &u : uses) {
        valueuse v;
        valuesused(u.table.data(), static_cast<int>(u.table.size()), u.lo, u.hi, &v);
        EXPECT_EQ(std::vector<int>(v.twice, v.twice + v.ntwice), u.twice);
        EXPECT_EQ(std::vector<int>(v.never, v.never + v.nnever), u.never);
    }
    // The standard's IP has the standard's inverse IP as its inverse.
    std::vector<int> desinp = fileintegers("desinp.dat");
    int inverse[64];
    ASSERT_TRUE(permutationinverse(desinp.data(), 64, inverse));
    EXPECT_TRUE(std::equal(inverse, inverse + 64, desinp.begin() + 64));
    int first, wrong;
    EXPECT_TRUE(ipinverts(desinp.data(), desinp.data() + 64, &first, &wrong));
    std::vector<int> ip(desinp.begin(), desinp.begin() + 64);
    std::swap(ip[0], ip[1]);
    EXPECT_TRUE(permutationinverse(ip.data(), 64, nullptr));
    EXPECT_FALSE(ipinverts(ip.data(), desinp.data() + 64, &first, &wrong));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(wrong, 2);
    ip[1] = 50;  // 50 twice, 58 lost
    EXPECT_FALSE(permutationinverse(ip.data(), 64, nullptr));
    const int outside[3] = {1, 4, 2};
    EXPECT_FALSE(permutationinverse(outside, 3, nullptr));

    // Affine S-boxes from random coefficients and constants, and the form given back.
    std::mt19937 random(9);
    for (int t = 0; t < 10; t++) {
        int coefficients[4], constant = static_cast<int>(random() % 16);
        for (int &c : coefficients)
            c = static_cast<int>(random() % 64);
        int s[64];
        for (int x = 0; x < 64; x++) {
            s[x] = constant;
            for (int bit = 0; bit < 4; bit++)
                s[x] ^= (ownpopcount(x & coefficients[bit]) & 1) << (3 - bit);
        }
        EXPECT_TRUE(sboxaffine(s));
        int c2, k2[4];
        affineform(s, &c2, k2);
        EXPECT_EQ(c2, constant);
        EXPECT_TRUE(std::equal(k2, k2 + 4, coefficients));
        s[static_cast<int>(random() % 64)] ^= 1 << static_cast<int>(random() % 4);
        EXPECT_FALSE(sboxaffine(s));
    }
    for (int b = 0; b < 8; b++)
        EXPECT_FALSE(sboxaffine(ownsbox(b).data()));
}

// A 64-bit key as one int per bit.
void keybits(uint64_t k, int *bits)
{
    for (int j = 0; j < 64; j++)
        bits[j] = static_cast<int>((k >> (63 - j)) & 1);
}

// The weak keys and semi-weak pairs of the standard's key schedule, as FIPS 74 lists
// them, and no involution key besides.
TEST(Analysis, PublishedWeakAndSemiWeakKeys)
{
    destables e;
    standardstate(&e);
    int src[16][48];
    roundkeysources(&e, src);
    weakkeys w;
    findweakkeys(src, &w);
    const uint64_t weak[4] = {0x0101010101010101, 0x1F1F1F1F0E0E0E0E, 0xE0E0E0E0F1F1F1F1,
                              0xFEFEFEFEFEFEFEFE};
    const uint64_t pairs[6][2] = {
        {0x011F011F010E010E, 0x1F011F010E010E01}, {0x01E001E001F101F1, 0xE001E001F101F101},
        {0x01FE01FE01FE01FE, 0xFE01FE01FE01FE01}, {0x1FE01FE00EF10EF1, 0xE01FE01FF10EF10E},
        {0x1FFE1FFE0EFE0EFE, 0xFE1FFE1FFE0EFE0E}, {0xE0FEE0FEF1FEF1FE, 0xFEE0FEE0FEF1FEF1}};
    EXPECT_EQ(w.nused, 56);
    EXPECT_EQ(w.weak, 4u);
    EXPECT_EQ(w.pairs, 6u);
    EXPECT_EQ(w.palindromic, 0u);
    ASSERT_EQ(w.nweaklist, 4);
    ASSERT_EQ(w.npairlist, 6);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(w.weaklist[i], weak[i]);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(w.pairlist[i][0], pairs[i][0]);
        EXPECT_EQ(w.pairlist[i][1], pairs[i][1]);
    }
    int unused[64];
    ASSERT_EQ(keybitlist(&w, 0, unused), 8);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(unused[i], 8 * i + 8);
    int used[64];
    EXPECT_EQ(keybitlist(&w, 1, used), 56);
    // Each key as destrace classifies it.
    int key[64], partner[64];
    for (uint64_t k : weak) {
        keybits(k, key);
        EXPECT_EQ(classifykey(src, key, partner), keyweak);
    }
    for (const auto &p : pairs) {
        keybits(p[0], key);
        EXPECT_EQ(classifykey(src, key, partner), keysemiweak);
        int other[64];
        keybits(p[1], other);
        EXPECT_TRUE(std::equal(partner, partner + 64, other));
    }
    keybits(0x133457799BBCDFF1, key);
    EXPECT_EQ(classifykey(src, key, partner), keyordinary);
}

// Edited key schedules on small key spaces: PC-1 drawn from a few key bits, with the
// standard's PC-2 and with a PC-2 of six bits of C and D; and a PC-1 that repeats four
// key bits in the pattern that this PC-2 makes read the same reversed, which gives 12
// involution keys (K1 = K16, ..., K8 = K9, not all equal) beside 4 weak ones. Counts and
// lists against a brute force over every key.
TEST(Analysis, WeakKeysAgainstABruteForce)
{
    std::vector<int> file = fileintegers("ksinpu.dat");
    const std::vector<int> shippedpc2(file.begin() + 56, file.begin() + 104);
    std::vector<int> fewpc2(48);
    for (size_t j = 0; j < 48; j++)
        fewpc2[j] = std::vector<int>{28, 35, 11, 4, 46, 43}[j % 6];
    const std::vector<int> involutionpc1 = {1, 1, 1, 1, 1, 1, 7, 1, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                            7, 1, 7, 1, 7, 1, 1, 1, 1, 2, 2, 7, 3, 3, 4, 2, 2, 4, 4,
                                            3, 2, 2, 3, 4, 4, 3, 2, 2, 3, 4, 4, 2, 2, 4, 3, 3, 4};
    std::mt19937 random(7);
    for (int t = 0; t < 13; t++) {
        const int nbits = t < 12 ? 6 + t / 2 : 5;
        const std::vector<int> &pc2 = t % 2 == 0 && t < 12 ? shippedpc2 : fewpc2;
        std::vector<int> pool = {1, 2, 3, 4, 7};
        std::vector<int> pc1 = involutionpc1;
        if (t < 12)
            pc1 = fewbitspc1(&random, nbits, &pool);
        std::vector<uint64_t> keys = everykeyof(pool);
        weakcount own = bruteforce(keys, pc1, pc2);

        destables e;
        standardstate(&e);
        std::copy(pc1.begin(), pc1.end(), e.pc1);
        std::copy(pc2.begin(), pc2.end(), e.pc2);
        int src[16][48];
        roundkeysources(&e, src);
        weakkeys w;
        findweakkeys(src, &w);
        EXPECT_EQ(w.nused, static_cast<int>(ownusedbits(pc1, pc2).size())) << t;
        EXPECT_EQ(w.weak, own.weak.size()) << t;
        EXPECT_EQ(w.palindromic, own.involution.size()) << t;
        EXPECT_EQ(w.pairs, own.pairs.size()) << t;
        if (own.weak.size() <= 64) {
            EXPECT_EQ(std::set<uint64_t>(w.weaklist, w.weaklist + w.nweaklist), own.weak) << t;
        }
        if (own.involution.size() <= 64) {
            EXPECT_EQ(std::set<uint64_t>(w.palindromiclist, w.palindromiclist + w.npalindromiclist),
                      own.involution)
                << t;
        }
        if (own.pairs.size() <= 64) {
            std::set<std::pair<uint64_t, uint64_t>> listed;
            for (int i = 0; i < w.npairlist; i++)
                listed.insert({w.pairlist[i][0], w.pairlist[i][1]});
            EXPECT_EQ(listed, own.pairs) << t;
        }
        if (t == 12) {
            EXPECT_EQ(own.weak.size(), 4u);
            EXPECT_EQ(own.involution.size(), 12u);
        }
    }
}

// The test's own DES on the samples' blocks and keys: the mean differing bits after each
// round for a flipped block bit (each sample the mean of its 64 flips) and for a flipped
// key bit, their standard errors from the samples' spread, and the SAC frequencies.
TEST(Analysis, SampleFiguresAndErrorsAgainstTheTestsOwnDES)
{
    const unsigned long long seed = 7;
    const long long n = 40;
    destables e;
    standardstate(&e);
    int flips[56], nflips = 0;
    for (int b = 1; b <= 64; b++)
        if (b % 8 != 0)
            flips[nflips++] = b;
    samplesums sums;
    samplesclear(&sums);
    samplesmeasure(&e, seed, 0, n, flips, nflips, 0, &sums);
    ASSERT_EQ(sums.samples, n);

    // After round r + 1 (r 16: the result), differing bits of two runs.
    auto differing = [](const referencedes &a, const referencedes &b, int r) {
        uint64_t d = r < 16 ? ((a.l[r + 1] ^ b.l[r + 1]) << 32 | (a.r[r + 1] ^ b.r[r + 1]))
                            : a.result ^ b.result;
        int bits = 0;
        for (; d != 0; d &= d - 1)
            bits++;
        return bits;
    };
    std::vector<std::vector<double>> block(17), key(17);
    std::vector<std::vector<int>> sac(64, std::vector<int>(64));
    std::vector<long long> keyflips(64);
    for (long long i = 0; i < n; i++) {
        splitmix r;
        samplestart(&r, seed, i);
        uint64_t p = splitmixnext(&r), k = splitmixnext(&r);
        int bit = flips[splitmixnext(&r) % 56];
        keyflips[static_cast<size_t>(bit - 1)]++;
        referencedes base(p, k, false);
        std::vector<double> sum(17);
        for (int j = 0; j < 64; j++) {
            referencedes other(p ^ (uint64_t{1} << (63 - j)), k, false);
            for (int row = 0; row < 17; row++)
                sum[static_cast<size_t>(row)] += differing(base, other, row);
            for (int out = 0; out < 64; out++)
                sac[static_cast<size_t>(j)][static_cast<size_t>(out)] +=
                    static_cast<int>(((base.result ^ other.result) >> (63 - out)) & 1);
        }
        referencedes other(p, k ^ (uint64_t{1} << (64 - bit)), false);
        for (int row = 0; row < 17; row++) {
            block[static_cast<size_t>(row)].push_back(sum[static_cast<size_t>(row)] / 64);
            key[static_cast<size_t>(row)].push_back(differing(base, other, row));
        }
    }
    auto check = [](const std::vector<double> &values, samplefigure f, const std::string &what) {
        double mean = 0, squares = 0;
        for (double v : values)
            mean += v / static_cast<double>(n);
        for (double v : values)
            squares += (v - mean) * (v - mean);
        double error = std::sqrt(squares / static_cast<double>(n - 1) / static_cast<double>(n));
        EXPECT_NEAR(f.mean, mean, 1e-9) << what;
        EXPECT_NEAR(f.error, error, 1e-9) << what;
    };
    for (int row = 0; row < 17; row++) {
        check(block[static_cast<size_t>(row)], blockflipfigure(&sums, row),
              "block, row " + std::to_string(row));
        check(key[static_cast<size_t>(row)], keyflipfigure(&sums, row),
              "key, row " + std::to_string(row));
    }
    double largest = 0;
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 64; j++) {
            double d = std::fabs(sac[static_cast<size_t>(i)][static_cast<size_t>(j)] / 40.0 - 0.5);
            EXPECT_NEAR(sacdistance(&sums, i, j), d, 1e-12);
            largest = std::max(largest, d);
        }
    EXPECT_NEAR(sacmax(&sums), largest, 1e-12);
    for (int b = 0; b < 64; b++)
        EXPECT_EQ(sums.keyflips[b], keyflips[static_cast<size_t>(b)]) << b + 1;
    EXPECT_NEAR(sacerror(n), 0.5 / std::sqrt(40.0), 1e-12);
    EXPECT_NEAR(sacthreshold(n), 2 / std::sqrt(40.0), 1e-12);
    // Measured in two parts and added up: the same sums, whatever the parts.
    static samplesums first, second;
    samplesclear(&first);
    samplesclear(&second);
    samplesmeasure(&e, seed, 0, 17, flips, nflips, 1, &first);
    samplesmeasure(&e, seed, 17, n - 17, flips, nflips, 1, &second);
    samplesadd(&first, &second);
    static samplesums whole;
    samplesclear(&whole);
    samplesmeasure(&e, seed, 0, n, flips, nflips, 1, &whole);
    EXPECT_EQ(std::memcmp(&first, &whole, sizeof whole), 0);
    EXPECT_EQ(whole.roundtrips, n);
    EXPECT_EQ(whole.affine, 0);
    // One sample: no spread to give an error.
    samplesclear(&sums);
    samplesmeasure(&e, seed, 0, 1, flips, nflips, 0, &sums);
    EXPECT_LT(keyflipfigure(&sums, 3).error, 0);
}

// The probe of the standard's tables with `edit` applied.
template <typename Edit> void probed(probefacts *f, long long samples, Edit edit)
{
    standardstate(&f->e);
    setformbits(f->hexinbin, standardbits);
    edit(&f->e, f->hexinbin);
    probe(f, samples, 1, nullptr);
}

// A key flip never hits a parity bit of the standard's tables, and with an edited PC-1
// it hits only the key bits the round keys use.
TEST(Analysis, KeyFlipsHitOnlyKeyBitsInUse)
{
    static probefacts f;
    // The key bits the probe flips: those a round key uses, as the test finds them with
    // its own key schedule; every flip of its samples on one of them.
    auto check = [](const probefacts *p) {
        std::set<int> used = ownusedbits(std::vector<int>(p->e.pc1, p->e.pc1 + 56),
                                         std::vector<int>(p->e.pc2, p->e.pc2 + 48));
        EXPECT_EQ(std::set<int>(p->used, p->used + p->nused), used);
        long long flips = 0;
        for (int b = 0; b < 64; b++) {
            EXPECT_TRUE(p->these.keyflips[b] == 0 || used.count(b + 1)) << b + 1;
            EXPECT_TRUE(p->standardsums.keyflips[b] == 0 || (b + 1) % 8 != 0) << b + 1;
            flips += p->these.keyflips[b];
        }
        EXPECT_EQ(flips, p->samples);
        // Each sample's flip drawn from them all, as the samples draw it (samples.h).
        std::vector<long long> drawn(64);
        for (long long i = 0; i < p->samples; i++) {
            splitmix r;
            samplestart(&r, p->seed, i);
            splitmixnext(&r);
            splitmixnext(&r);
            drawn[static_cast<size_t>(p->used[splitmixnext(&r) % static_cast<unsigned>(p->nused)] -
                                      1)]++;
        }
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), p->these.keyflips));
    };
    probed(&f, 40, [](destables *, gl4_16array) {});
    check(&f);
    // Parity bit 8 in the place of 57: flipped, and 57 never.
    probed(&f, 40, [](destables *e, gl4_16array) { e->pc1[0] = 8; });
    check(&f);
    static samplesums sums;
    samplesclear(&sums);
    samplesmeasure(&f.e, 1, 0, 300, f.used, f.nused, 0, &sums);
    EXPECT_GT(sums.keyflips[7], 0);
    EXPECT_EQ(sums.keyflips[56], 0);
    for (int b = 0; b < 64; b++)
        EXPECT_TRUE(sums.keyflips[b] == 0 || std::count(f.used, f.used + f.nused, b + 1) > 0)
            << b + 1;
}

// The strict avalanche criterion: with few samples the standard's tables mark (almost)
// no pair, as chance alone would not; every S-box affine marks every pair.
TEST(Analysis, StrictAvalancheMarksOnlyWhatChanceDoesNotExplain)
{
    static probefacts f;
    probed(&f, 50, [](destables *, gl4_16array) {});
    EXPECT_LE(sacmarked(&f.these), 1);
    int cells = 0;
    for (int r = 0; r < 32; r++)
        for (int c = 0; c < 32; c++)
            cells += sacmark(&f.these, r, c) > 0;
    EXPECT_LE(cells, 1);
    probed(&f, 50, [](destables *e, gl4_16array) {
        int rows[64];
        for (int i = 0; i < 64; i++)
            rows[i] = i % 16;
        for (int b = 0; b < 8; b++)
            setsboxentries(e->sboxes, b, rows);
    });
    EXPECT_EQ(sacmarked(&f.these), 64 * 64);
    for (int r = 0; r < 32; r++)
        for (int c = 0; c < 32; c++)
            EXPECT_EQ(sacmark(&f.these, r, c), 3);
}

// A finding as text: its code, then each parameter it has.
std::string findingtext(const finding &x)
{
    const findinginfo &info = findinginfos[x.kind];
    std::string s = info.code;
    auto list = [&s](const char *name, const int *v, int n) {
        s += std::string(" ") + name + "=";
        for (int i = 0; i < n; i++)
            s += (i > 0 ? "," : "") + std::to_string(v[i]);
    };
    if (info.boxes != nullptr)
        list(info.boxes, x.boxes, x.nboxes);
    if (info.values != nullptr)
        list(info.values, x.values, x.nvalues);
    if (info.lost != nullptr)
        list(info.lost, x.lost, x.nlost);
    for (int k = 0; k < 4 && info.numbers[k] != nullptr; k++)
        s += std::string(" ") + info.numbers[k] + "=" + std::to_string(x.numbers[k]) +
             (info.standard ? "/" + std::to_string(x.standard[k]) : "");
    return s;
}

// Every edit a student makes, and what the verdict finds: its kind and every finding, in
// order, with its parameters.
TEST(Analysis, VerdictCodesForEachEdit)
{
    using edit = void (*)(destables *, gl4_16array);
    struct verdictcase {
        const char *name;
        edit change;
        int kind;
        std::vector<std::string> findings;
    };
    static const int affinerows[64] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                       0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                       0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                       0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const verdictcase cases[] = {
        {"the standard's", [](destables *, gl4_16array) {}, verdictstandard, {}},
        {"IP entry 1 (58) made 50",
         [](destables *e, gl4_16array) { e->ip[0] = 50; },
         verdictbroken,
         {"ip_not_permutation repeated=50 lost=58"}},
        {"IP entries 1 and 2 swapped",
         [](destables *e, gl4_16array) { std::swap(e->ip[0], e->ip[1]); },
         verdictbroken,
         {"inverse_ip_not_inverse positions_wrong=2 entry=50 should_be=1 is=2"}},
        {"IP and inverse IP swapped to match",
         [](destables *e, gl4_16array) {
             std::swap(e->ip[0], e->ip[1]);
             std::swap(e->ipinverse[49], e->ipinverse[57]);
         },
         verdictothertables,
         {}},
        {"inverse IP entry 2 (8) made 40",
         [](destables *e, gl4_16array) { e->ipinverse[1] = 40; },
         verdictbroken,
         {"inverse_ip_not_permutation repeated=40 lost=8"}},
        {"S1 rows 0 to 15",
         [](destables *e, gl4_16array) { setsboxentries(e->sboxes, 0, affinerows); },
         verdictweakened,
         {"sboxes_affine boxes=1", "sboxes_fail_criteria boxes=1"}},
        {"every S-box zero",
         [](destables *e, gl4_16array) {
             const int zero[64] = {};
             for (int b = 0; b < 8; b++)
                 setsboxentries(e->sboxes, b, zero);
         },
         verdictweakened,
         {"cipher_affine samples=4", "sboxes_affine boxes=1,2,3,4,5,6,7,8",
          "sbox_rows_not_permutations boxes=1,2,3,4,5,6,7,8",
          "sboxes_fail_criteria boxes=1,2,3,4,5,6,7,8"}},
        {"P entry 1 (16) made 7",
         [](destables *e, gl4_16array) { e->p[0] = 7; },
         verdictweakened,
         {"p_not_permutation repeated=7 lost=16"}},
        {"E entries 1 and 47 (32) made 1",
         [](destables *e, gl4_16array) { e->expansion[0] = e->expansion[46] = 1; },
         verdictweakened,
         {"e_leaves_out_bits bits=32"}},
        {"value 5's form in cyfuni.dat that of 4",
         [](destables *e, gl4_16array) { e->forms[3][5] = 0; },
         verdictweakened,
         {"forms_collide values=4,5", "sboxes_fail_criteria boxes=1,2,3,4,5,6,7,8"}},
        {"PC-2 entry 1 (14) made 17",
         [](destables *e, gl4_16array) { e->pc2[0] = 17; },
         verdictweakened,
         {"pc2_repeats repeated=17 distinct=47"}},
        {"PC-1 entry 1 (57) made parity bit 8",
         [](destables *e, gl4_16array) { e->pc1[0] = 8; },
         verdictweakened,
         {"pc1_parity_bits bits=8"}},
        {"PC-1 entry 2 (49) made 57",
         [](destables *e, gl4_16array) { e->pc1[1] = 57; },
         verdictweakened,
         {"few_key_bits key_bits=55/56", "pc1_repeats repeated=57"}},
        {"hex.dat: digit 5 read as 4",
         [](destables *, gl4_16array hex) { hex[3][5] = 0; },
         verdictweakened,
         {"hex_forms_not_binary digits=5"}},
        {"hex.dat: digits 0 and 15 read as 8 and 7",
         [](destables *, gl4_16array hex) {
             hex[0][0] = 1;
             hex[0][15] = 0;
         },
         verdictweakened,
         {"hex_forms_not_binary digits=0,15"}},
        {"PC-2 of six bits of C and D",
         [](destables *e, gl4_16array) {
             for (int j = 0; j < 48; j++)
                 e->pc2[j] = std::vector<int>{28, 35, 11, 4, 46, 43}[static_cast<size_t>(j % 6)];
         },
         verdictweakened,
         {"few_key_bits key_bits=50/56", "pc2_repeats repeated=4,11,28,35,43,46 distinct=6",
          "more_weak_keys weak=4/4 involution=12/0 semi_weak_pairs=120/6"}},
        {"IP swapped, S1 affine and P repeating a bit: every finding",
         [](destables *e, gl4_16array) {
             std::swap(e->ip[0], e->ip[1]);
             setsboxentries(e->sboxes, 0, affinerows);
             e->p[0] = 7;
         },
         verdictbroken,
         {"inverse_ip_not_inverse positions_wrong=2 entry=50 should_be=1 is=2",
          "sboxes_affine boxes=1", "p_not_permutation repeated=7 lost=16",
          "sboxes_fail_criteria boxes=1"}},
    };
    static probefacts f;
    for (const verdictcase &c : cases) {
        probed(&f, 4, c.change);
        EXPECT_EQ(f.verdict.kind, c.kind) << c.name;
        std::vector<std::string> found(static_cast<size_t>(f.verdict.nfindings));
        for (size_t i = 0; i < found.size(); i++)
            found[i] = findingtext(f.verdict.findings[i]);
        EXPECT_EQ(found, c.findings) << c.name;
    }
}

// The marks of the strict avalanche picture, on sums made up for them: 1000 samples,
// four standard errors 4 / (2 sqrt(1000)) = 0.063; each 2 x 2 cell marked by its
// farthest pair: not beyond the threshold, below 0.25, below 0.45, 0.45 or more.
TEST(Analysis, StrictAvalancheMarkLevels)
{
    static samplesums s;
    samplesclear(&s);
    s.samples = 1000;
    for (auto &row : s.sac)
        for (int &count : row)
            count = 500;
    struct markcase {
        int count;  // of pair (0, 2 cell + 1): how often the bit changed
        int mark;
    };
    const markcase cases[] = {{500, 0}, {560, 0}, {440, 0}, {600, 1}, {260, 1}, {749, 1},
                              {760, 2}, {930, 2}, {80, 2},  {960, 3}, {40, 3},  {1000, 3}};
    int beyond = 0;
    for (int c = 0; c < 12; c++) {
        s.sac[0][2 * c + 1] = cases[c].count;
        beyond += std::fabs(cases[c].count / 1000.0 - 0.5) > 4 * 0.5 / std::sqrt(1000.0);
    }
    for (int c = 0; c < 12; c++)
        EXPECT_EQ(sacmark(&s, 0, c), cases[c].mark) << cases[c].count;
    EXPECT_EQ(sacmark(&s, 1, 0), 0);
    EXPECT_EQ(sacmarked(&s), beyond);
    EXPECT_EQ(beyond, 9);
    EXPECT_NEAR(sacmax(&s), 0.5, 1e-12);
}

// The facts behind the views, for edits that move them: the key bits no round key uses
// and whether they are the parity bits, what PC-1 and PC-2 miss, the fix of inverse IP,
// the rows and forms, and a cipher affine on some samples only.
TEST(Analysis, ProbeFactsOfEdits)
{
    static probefacts f;
    // Parity bit 8 in the place of key bit 4: the bits left out are all multiples of 4,
    // one of them no parity bit.
    probed(&f, 16, [](destables *e, gl4_16array) { e->pc1[55] = 8; });
    EXPECT_EQ(std::vector<int>(f.unused, f.unused + f.nunused),
              (std::vector<int>{4, 16, 24, 32, 40, 48, 56, 64}));
    EXPECT_FALSE(f.onlyparityunused);
    EXPECT_EQ(std::vector<int>(f.pc1parity, f.pc1parity + f.npc1parity), std::vector<int>{8});
    EXPECT_EQ(std::vector<int>(f.pc1missing, f.pc1missing + f.npc1missing), std::vector<int>{4});
    EXPECT_EQ(f.nused, 56);
    probed(&f, 16, [](destables *, gl4_16array) {});
    EXPECT_TRUE(f.onlyparityunused);
    EXPECT_TRUE(f.rowsok && f.formsok[0] && f.formsok[1] && f.inverts);
    EXPECT_EQ(f.npc2dropped, 0);
    EXPECT_EQ(f.pc2distinct, 48);
    // PC-2 entries 1 and 2 (14, 17) made 9 and 18, two bits it left out: those two
    // dropped, still 48 distinct.
    probed(&f, 16, [](destables *e, gl4_16array) {
        e->pc2[0] = 9;
        e->pc2[1] = 18;
    });
    EXPECT_EQ(std::vector<int>(f.pc2dropped, f.pc2dropped + f.npc2dropped),
              (std::vector<int>{14, 17}));
    EXPECT_EQ(f.pc2distinct, 48);
    // Inverse IP's entries 1 and 2 (40, 8) swapped: IP takes bit 2 to position 8, so
    // entry 2 should be 8; it is 40.
    probed(&f, 16, [](destables *e, gl4_16array) { std::swap(e->ipinverse[0], e->ipinverse[1]); });
    EXPECT_FALSE(f.inverts);
    EXPECT_EQ(f.ipwrong, 2);
    EXPECT_EQ(f.ipfixentry, 2);
    EXPECT_EQ(f.ipfixvalue, 8);
    EXPECT_EQ(f.e.ipinverse[1], 40);
    EXPECT_TRUE(f.witness);
    // A row holding a value twice; a 4-bit form in hex.dat that is not binary.
    probed(&f, 16, [](destables *e, gl4_16array hex) {
        e->sboxes[1][2][6] = e->sboxes[0][2][6];
        hex[0][0] = 1;
    });
    EXPECT_FALSE(f.rowsok);
    EXPECT_TRUE(f.formsok[0]);
    EXPECT_FALSE(f.formsok[1]);
    // Every S-box zero but one entry: the cipher is affine on some samples, not on all.
    probed(&f, 64, [](destables *e, gl4_16array) {
        const int zero[64] = {};
        for (int b = 0; b < 8; b++)
            setsboxentries(e->sboxes, b, zero);
        e->sboxes[0][0][0] = 1;
    });
    EXPECT_GT(f.these.affine, 0);
    EXPECT_LT(f.these.affine, 64);
    EXPECT_FALSE(f.cipheraffine);
}

// The verdict on counts alone: involution keys beyond the standard's are a finding even
// when the weak keys and semi-weak pairs are as many as the standard's.
TEST(Analysis, VerdictCountsInvolutionKeys)
{
    static probefacts f;
    probed(&f, 16, [](destables *, gl4_16array) {});
    f.weak.palindromic = 12;
    probeverdict v;
    judge(&f, &v);
    EXPECT_EQ(v.kind, verdictweakened);
    ASSERT_EQ(v.nfindings, 1);
    EXPECT_EQ(findingtext(v.findings[0]),
              "more_weak_keys weak=4/4 involution=12/0 semi_weak_pairs=6/6");
}

}  // namespace
