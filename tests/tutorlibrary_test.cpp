// The tutor library in-process: the values of a run (order, sizes, inputs, bits), the
// names and values as students write them, worksheets read from bytes, the usual
// mistakes (each made by the test's own DES), the check's judgement, the quiz session,
// the key's facts and the exercises. Expected values come from the test's own DES
// (referencedes.h) and from tables written here.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check.h"
#include "grade.h"
#include "keyfacts.h"
#include "mistakes.h"
#include "names.h"
#include "quiz.h"
#include "referencedes.h"
#include "sheet.h"
#include "values.h"
#include "weakkeys.h"

namespace {

const uint64_t block = 0x0123456789abcdefULL, key = 0x133457799bbcdff1ULL;

// The tables of the shipped files.
destables shippedtables()
{
    destables e;
    glerror err;
    EXPECT_TRUE(tablesread(DES_TABLE_DIR, &e, &err)) << err.file;
    return e;
}

// The n low bits of v as a bit vector.
std::vector<int> bitsof(uint64_t v, int n)
{
    std::vector<int> bits(64, 0);
    for (int j = 0; j < n; j++)
        bits[j] = static_cast<int>(v >> (n - 1 - j) & 1);
    return bits;
}

// A bit vector of n bits as a number.
uint64_t numberof(const int *bits, int n)
{
    uint64_t v = 0;
    for (int j = 0; j < n; j++)
        v = v << 1 | static_cast<uint64_t>(bits[j]);
    return v;
}

// The engine's record of a run.
desrecord recordof(const destables &e, uint64_t b, uint64_t k, bool decrypt, int rounds = 16)
{
    desrecord r;
    std::vector<int> bb = bitsof(b, 64), kb = bitsof(k, 64);
    desrecordrun(&e, bb.data(), kb.data(), decrypt ? 1 : 0, rounds, &r);
    return r;
}

// Value v of the test's own run, as a number.
uint64_t refvalue(const referencedes &ref, valueid v)
{
    switch (v.kind) {
    case keyhalfc:
        return ref.c[v.n];
    case keyhalfd:
        return ref.d[v.n];
    case keyhalves:
        return ref.c[v.n] << 28 | ref.d[v.n];
    case roundkey:
        return ref.k[v.n];
    case expandedhalf:
        return ref.e[v.n];
    case keyedexpansion:
        return ref.x[v.n];
    case sboxentry:
        return ref.s[v.n] >> (28 - 4 * (v.box - 1)) & 15;
    case sboxoutput:
        return ref.s[v.n];
    case roundfunction:
        return ref.f[v.n];
    case blockhalfl:
        return ref.l[v.n];
    case blockhalfr:
        return ref.r[v.n];
    case initialhalves:
        return ref.l[0] << 32 | ref.r[0];
    case preoutputblock:
        return ref.pre;
    default:
        return ref.result;
    }
}

// The value a name names in run r (the name read by the library).
valueid named(const desrecord &r, const std::string &name)
{
    valueid v{};
    char why[100], fix[80];
    EXPECT_EQ(readname(&r, name.c_str(), 1, &v, why, sizeof why, fix, sizeof fix), 1) << name;
    return v;
}

std::string nameof(const desrecord &r, valueid v)
{
    char name[16];
    valuename(&r, v, name, sizeof name);
    return name;
}

// Every value of a run has its place in DES's order, its size and grouping, and the
// bits the test's own DES computes; the order of a 2-round run, written out.
TEST(TutorValues, OrderSizesAndBits)
{
    const destables e = shippedtables();
    for (int rounds = 1; rounds <= 16; rounds++) {
        desrecord r = recordof(e, block, key, false, rounds);
        ASSERT_EQ(valuecount(&r), 8 + 18 * rounds);
        for (int i = 0; i < valuecount(&r); i++)
            ASSERT_EQ(valueindex(&r, valueat(&r, i)), i) << rounds << " " << i;
    }
    desrecord two = recordof(e, block, key, false, 2);
    std::vector<std::string> order;
    order.reserve(static_cast<size_t>(valuecount(&two)));
    for (int i = 0; i < valuecount(&two); i++)
        order.push_back(nameof(two, valueat(&two, i)));
    std::vector<std::string> expected = {"C0", "D0", "C0 D0", "C1", "D1", "C1 D1", "K1",
                                         "C2", "D2", "C2 D2", "K2", "L0", "R0",    "L0 R0"};
    for (int round = 1; round <= 2; round++) {
        std::string rk = "(R" + std::to_string(round - 1) + ",K" + std::to_string(round) + ")";
        expected.push_back("E(R" + std::to_string(round - 1) + ")");
        expected.push_back("E(R" + std::to_string(round - 1) + ")+K" + std::to_string(round));
        for (int b = 1; b <= 8; b++)
            expected.push_back("S" + std::to_string(b) + rk);
        expected.insert(expected.end(), {"S" + rk, "f" + rk, "L" + std::to_string(round),
                                         "R" + std::to_string(round)});
    }
    expected.insert(expected.end(), {"R2 L2", "Ciphertext"});
    EXPECT_EQ(order, expected);

    // Sizes and groups by kind, as the standard sizes them.
    const struct {
        int kind, size, group;
    } sizes[] = {{keyhalfc, 28, 7},       {keyhalfd, 28, 7},     {keyhalves, 56, 7},
                 {roundkey, 48, 6},       {expandedhalf, 48, 6}, {keyedexpansion, 48, 6},
                 {sboxentry, 4, 4},       {sboxoutput, 32, 4},   {roundfunction, 32, 4},
                 {blockhalfl, 32, 4},     {blockhalfr, 32, 4},   {initialhalves, 64, 4},
                 {preoutputblock, 64, 4}, {resultblock, 64, 4}};
    for (const auto &s : sizes) {
        EXPECT_EQ(valuesize(s.kind), s.size) << s.kind;
        EXPECT_EQ(valuegroup(s.kind), s.group) << s.kind;
    }

    // Every value's bits are the test's own DES's, random runs both ways, fewer rounds too.
    std::mt19937_64 random(5);
    for (int t = 0; t < 12; t++) {
        bool decrypt = t % 2 == 1;
        int rounds = t < 6 ? 16 : 1 + static_cast<int>(random() % 16);
        uint64_t b = random(), k = random();
        referencedes ref(b, k, decrypt, rounds);
        desrecord r = recordof(e, b, k, decrypt, rounds);
        for (int i = 0; i < valuecount(&r); i++) {
            valueid v = valueat(&r, i);
            ASSERT_EQ(numberof(valuebits(&r, v), valuesize(v.kind)), refvalue(ref, v))
                << nameof(r, v) << " in " << rounds << " rounds";
        }
    }
}

// What each value is made from: E(R)+K from the key its round uses (K16 first when
// decrypting), R from L and f, the result from the preoutput.
TEST(TutorValues, Inputs)
{
    const destables e = shippedtables();
    const struct {
        bool decrypt;
        int rounds;
        std::string value;
        std::vector<std::string> inputs;
        std::string how;
    } cases[] = {
        {false, 16, "C0", {}, "the key with PC-1"},
        {false, 16, "C3", {"C2"}, " with 2 left shifts"},
        {false, 16, "K1", {"C1", "D1"}, " with PC-2"},
        {false, 16, "C1 D1", {"C1", "D1"}, ", side by side"},
        {false, 16, "L0", {}, "the block with IP"},
        {false, 16, "E(R0)", {"R0"}, " with E"},
        {false, 16, "E(R0)+K1", {"E(R0)", "K1"}, " by xor"},
        {true, 16, "E(R0)+K16", {"E(R0)", "K16"}, " by xor"},
        {true, 16, "E(R15)+K1", {"E(R15)", "K1"}, " by xor"},
        {true, 5, "E(R1)+K4", {"E(R1)", "K4"}, " by xor"},
        {false, 16, "S3(R0,K1)", {"E(R0)+K1"}, " with S3 (its bits 13 to 18)"},
        {false, 16, "f(R0,K1)", {"S(R0,K1)"}, " with P"},
        {false, 16, "L1", {"R0"}, ", as it is"},
        {false, 16, "R1", {"L0", "f(R0,K1)"}, " by xor"},
        {false, 16, "R16 L16", {"R16", "L16"}, ", R16 then L16"},
        {false, 3, "Ciphertext", {"R3 L3"}, " with inverse IP"},
    };
    for (const auto &c : cases) {
        desrecord r = recordof(e, block, key, c.decrypt, c.rounds);
        valueid v = named(r, c.value), in[2];
        int n = valueinputs(&r, v, in);
        std::vector<std::string> names;
        names.reserve(2);
        for (int i = 0; i < n; i++)
            names.push_back(nameof(r, in[i]));
        EXPECT_EQ(names, c.inputs) << c.value;
        char how[48];
        valuehow(&r, v, how, sizeof how);
        EXPECT_EQ(std::string(how), c.how) << c.value;
    }
    // E(R)+K is E(R) xor the key its round uses, by the test's own DES: decrypting, K16 first.
    referencedes ref(block, key, true);
    desrecord r = recordof(e, block, key, true);
    for (int round = 1; round <= 16; round++)
        EXPECT_EQ(numberof(valuebits(&r, {keyedexpansion, round, 0}), 48),
                  ref.e[round] ^ ref.k[17 - round])
            << round;
}

// Names as students write them: each spelling a row, with the value it names in the
// trace's name, or why it names none and the fix.
TEST(TutorNames, Spellings)
{
    const destables e = shippedtables();
    struct namecase {
        std::string written;
        int round;  // the round the lines before were about
        std::string value, why, fix;
    };
    const namecase cases[] = {
        {"C0", 1, "C0", "", ""},
        {"c 5", 1, "C5", "", ""},
        {"C_5", 1, "C5", "", ""},
        {"K[1]", 1, "K1", "", ""},
        {"K(16)", 1, "K16", "", ""},
        {"k 16", 1, "K16", "", ""},
        {"r_16", 1, "R16", "", ""},
        {"E(R0)", 1, "E(R0)", "", ""},
        {"e[r0]", 1, "E(R0)", "", ""},
        {"E(R_0)", 1, "E(R0)", "", ""},
        {"E(R0)+K1", 1, "E(R0)+K1", "", ""},
        {"E(R0) xor K1", 1, "E(R0)+K1", "", ""},
        {"E(R0) XOR K1", 1, "E(R0)+K1", "", ""},
        {"E(R0) ^ K1", 1, "E(R0)+K1", "", ""},
        {"E(R0) \xe2\x8a\x95 K1", 1, "E(R0)+K1", "", ""},
        {"E(R0)+K", 1, "E(R0)+K1", "", ""},
        {"K1+E(R0)", 1, "E(R0)+K1", "", ""},
        {"K1 \xe2\x8a\x95 E(R0)", 1, "E(R0)+K1", "", ""},
        {"K+", 1, "C0 D0", "", ""},
        {"C0D0", 1, "C0 D0", "", ""},
        {"C3 D3", 1, "C3 D3", "", ""},
        {"IP", 1, "L0 R0", "", ""},
        {"L0R0", 1, "L0 R0", "", ""},
        {"f", 1, "f(R0,K1)", "", ""},
        {"f", 3, "f(R2,K3)", "", ""},
        {"E", 2, "E(R1)", "", ""},
        {"E+K", 2, "E(R1)+K2", "", ""},
        {"S1(B1)", 1, "S1(R0,K1)", "", ""},
        {"S5(B5)", 4, "S5(R3,K4)", "", ""},
        {"S1(B1)...S8(B8)", 1, "S(R0,K1)", "", ""},
        {"S1(B1)S2(B2)S3(B3)S4(B4)S5(B5)S6(B6)S7(B7)S8(B8)", 2, "S(R1,K2)", "", ""},
        {"S1(B1)\xe2\x80\xa6S8(B8)", 1, "S(R0,K1)", "", ""},
        {"S3(R0)", 1, "S3(R0,K1)", "", ""},
        {"S3(R0,K1)", 1, "S3(R0,K1)", "", ""},
        {"S(R0)", 1, "S(R0,K1)", "", ""},
        {"f(R0)", 1, "f(R0,K1)", "", ""},
        {"f(R0,K)", 1, "f(R0,K1)", "", ""},
        {"R16L16", 1, "R16 L16", "", ""},
        {"preoutput", 1, "R16 L16", "", ""},
        {"Ciphertext", 1, "Ciphertext", "", ""},
        {"result", 1, "Ciphertext", "", ""},
        {"IP-1", 1, "Ciphertext", "", ""},
        {"IP^-1", 1, "Ciphertext", "", ""},
        {"K0", 1, "", "there is no K0: the key schedule makes K1 to K16", ""},
        {"K17", 1, "", "there is no K17 in 16 rounds", ""},
        {"R17", 1, "", "there is no R17 in 16 rounds", ""},
        {"E(R16)", 1, "", "there is no round with R16 in 16 rounds", ""},
        {"f(R16)", 1, "", "there is no round with R16 in 16 rounds", ""},
        {"E(R0)+K16", 1, "", "round 1 (the one with R0) uses K1 when encrypting, not K16", ""},
        {"R15 L15", 1, "", "the preoutput is R16 L16 in 16 rounds", ""},
        {"Plaintext", 1, "", "the result is the Ciphertext when encrypting", ""},
        {"L1 R1", 1, "", "of the halves side by side only L0 R0 (IP's) is a value", ""},
        {"K_l", 1, "", "not the name of a value (destrace --help lists them)", "did you mean K1?"},
        {"Kl6", 1, "", "not the name of a value (destrace --help lists them)", "did you mean K16?"},
        {"E(RO)", 1, "", "not the name of a value (destrace --help lists them)",
         "did you mean E(R0)?"},
        {"S9(R0)", 1, "", "not the name of a value (destrace --help lists them)", ""},
        {"X1", 1, "", "not the name of a value (destrace --help lists them)", ""},
    };
    desrecord r = recordof(e, block, key, false);
    for (const namecase &c : cases) {
        valueid v{};
        char why[100] = "", fix[80] = "";
        int result = readname(&r, c.written.c_str(), c.round, &v, why, sizeof why, fix, sizeof fix);
        if (!c.value.empty()) {
            ASSERT_EQ(result, 1) << c.written << ": " << why;
            EXPECT_EQ(nameof(r, v), c.value) << c.written;
        } else {
            EXPECT_LE(result, 0) << c.written;
            EXPECT_EQ(std::string(why), c.why) << c.written;
            EXPECT_EQ(std::string(fix), c.fix) << c.written;
        }
    }
    // Decrypting, the result is the plaintext; fewer rounds name fewer values.
    desrecord d = recordof(e, block, key, true, 3);
    valueid v{};
    char why[100], fix[80];
    EXPECT_EQ(readname(&d, "plaintext", 1, &v, why, sizeof why, fix, sizeof fix), 1);
    EXPECT_EQ(readname(&d, "R3 L3", 1, &v, why, sizeof why, fix, sizeof fix), 1);
    EXPECT_EQ(readname(&d, "E(R0)+K3", 1, &v, why, sizeof why, fix, sizeof fix), 1);
    EXPECT_EQ(readname(&d, "K4", 1, &v, why, sizeof why, fix, sizeof fix), -1);
    EXPECT_STREQ(why, "there is no K4 in 3 rounds");
}

// Values as students write them: each a row, with the bits read or why not and the fix.
TEST(TutorValues, WrittenValues)
{
    struct valuecase {
        int kind;
        std::string written;
        uint64_t value;  // when read
        std::string why, fix;
    };
    const valuecase cases[] = {
        {roundkey, "1b02effc7072", 0x1b02effc7072ULL, "", ""},
        {roundkey, "1B02 EFFC 7072", 0x1b02effc7072ULL, "", ""},
        {roundkey, "0x1b02effc7072", 0x1b02effc7072ULL, "", ""},
        {roundkey, "1b02effc7072h", 0x1b02effc7072ULL, "", ""},
        {roundkey, "0x1b02 0xeffc 0x7072", 0x1b02effc7072ULL, "", ""},
        {roundkey, "000110 110000 001011 101111 111111 000111 000001 110010", 0x1b02effc7072ULL, "",
         ""},
        {blockhalfr, "1110,1111,0100,1010,0110,0101,0100,0100", 0xef4a6544ULL, "", ""},
        {blockhalfr, "0b11101111010010100110010101000100", 0xef4a6544ULL, "", ""},
        {keyhalfc, "f0ccaaf", 0xf0ccaafULL, "", ""},
        {sboxentry, "5", 5, "", ""},
        {sboxentry, "0101", 5, "", ""},
        {sboxentry, "c", 12, "", ""},
        {sboxentry, "12", 12, "", ""},
        {sboxentry, "15", 15, "", ""},
        {sboxoutput, "5 12 8 2 11 5 9 7", 0x5c82b597ULL, "", ""},
        {sboxoutput, "5c82b597", 0x5c82b597ULL, "", ""},
        {sboxentry, "16", 0, "an S-box's output is 4 bits, 0 to 15, not 16", ""},
        {roundkey, "1b02effc707", 0, "48 bits are 12 hexadecimal or 48 binary digits, not 11", ""},
        {blockhalfl, "cc00ccfg", 0, "'g' is not a hexadecimal or binary digit", ""},
        {blockhalfl, "cc00ccfO", 0, "'O' is not a hexadecimal or binary digit", "did you mean 0?"},
        {blockhalfl, "1l00", 0, "'l' is not a hexadecimal or binary digit", "did you mean 1?"},
        {blockhalfl, "cc00\x1a", 0, "a control character is not a hexadecimal or binary digit", ""},
        {blockhalfl, "cc00\xe2\x8a\x95", 0, "'\xe2\x8a\x95' is not a hexadecimal or binary digit",
         ""},
        {blockhalfr, "0x11101111010010100110010101000100", 0,
         "32 digits, not all 0 or 1: 32 binary or 8 hexadecimal",
         "drop the 0x: these are 32 binary digits"},
        {sboxoutput, "5 12 8 2 11 5 9", 0, "32 bits are 8 hexadecimal or 32 binary digits, not 9",
         "S-box outputs are 4 bits: 12 is c"},
        {keyhalfc, "0f0ccaaf", 0, "28 bits are 7 hexadecimal or 28 binary digits, not 8",
         "C and D are 7 hexadecimal digits: drop the leading 0"},
        {roundkey, "", 0, "no value", ""},
    };
    for (const valuecase &c : cases) {
        int bits[64] = {};
        char why[100] = "", fix[80] = "";
        int read = readvaluetext(c.kind, c.written.c_str(), bits, why, sizeof why, fix, sizeof fix);
        if (c.why.empty()) {
            ASSERT_EQ(read, 1) << c.written << ": " << why;
            EXPECT_EQ(numberof(bits, valuesize(c.kind)), c.value) << c.written;
        } else {
            EXPECT_EQ(read, 0) << c.written;
            EXPECT_EQ(std::string(why), c.why) << c.written;
            EXPECT_EQ(std::string(fix), c.fix) << c.written;
        }
    }
}

// The bytes of a text in UTF-16 with its byte-order mark, as Windows Notepad saves it.
std::string utf16(const std::string &ascii, bool little)
{
    std::string s = little ? "\xff\xfe" : "\xfe\xff";
    for (char c : ascii) {
        s += little ? c : '\0';
        s += little ? '\0' : c;
    }
    return s;
}

// Read a worksheet from bytes for run r.
worksheet *readbytes(const std::string &bytes, const desrecord &r)
{
    static worksheet w;
    readsheetbytes(reinterpret_cast<const unsigned char *>(bytes.data()),
                   static_cast<long>(bytes.size()), &r, &w);
    return &w;
}

// Worksheets as files come: every encoding and line end reads the same values; an
// unreadable line is noted and the rest read; the same name twice with the same value
// is one value; names without a value are a sheet not filled in.
TEST(TutorSheet, ReadsWhatStudentsWrite)
{
    const destables e = shippedtables();
    desrecord r = recordof(e, block, key, false);
    const std::string lines[] = {"K1 = 1b02effc7072", "L0: cc00ccff", "R0 f0aaf0aa",
                                 "E(R0) 7a15557a1555"};
    auto joined = [&](const std::string &end) {
        std::string s;
        for (const std::string &l : lines)
            s += l + end;
        return s;
    };
    const std::vector<std::pair<std::string, int>> sheets = {
        {joined("\n"), sheetutf8},
        {joined("\r\n"), sheetutf8},
        {joined("\r"), sheetutf8},
        {"\xef\xbb\xbf" + joined("\r\n"), sheetutf8mark},
        {utf16(joined("\r\n"), true), sheetutf16le},
        {utf16(joined("\n"), false), sheetutf16be},
    };
    for (const auto &s : sheets) {
        worksheet *w = readbytes(s.first, r);
        EXPECT_EQ(w->values, 4) << s.second;
        EXPECT_EQ(w->unread, 0) << s.second << " " << w->problems[0].why;
        EXPECT_EQ(w->encoding, s.second);
        for (const char *name : {"K1", "L0", "R0", "E(R0)"}) {
            valueid v = named(r, name);
            int index = valueindex(&r, v);
            EXPECT_NE(w->line[index], 0) << name;
            EXPECT_EQ(
                std::memcmp(w->bits[index], valuebits(&r, v), valuesize(v.kind) * sizeof(int)), 0)
                << name;
        }
    }
    EXPECT_EQ(readbytes(joined("\r"), r)->lineends, sheetcronly);
    EXPECT_EQ(readbytes(joined("\r\n"), r)->lineends, sheetcrlf);
    EXPECT_EQ(readbytes(joined("\n"), r)->lineends, sheetlf);

    // A Ctrl-Z byte on a line: that line alone is not read.
    worksheet *z = readbytes("L0 = cc00ccff\nR0 = f0aa\x1a\nR1 = 00000000\n", r);
    EXPECT_EQ(z->values, 2);
    EXPECT_EQ(z->unread, 1);
    EXPECT_EQ(z->problems[0].line, 2);
    EXPECT_NE(z->line[valueindex(&r, named(r, "R1"))], 0);

    // Twice with the same value: one value; with another: a line not read.
    worksheet *twice =
        readbytes("K1 = 1b02effc7072\nk1 1b02effc7072\nK1 = 0\nK1 = 1b02effc7073\n", r);
    EXPECT_EQ(twice->values, 1);
    EXPECT_EQ(twice->unread, 2);
    EXPECT_EQ(twice->problems[1].line, 4);
    EXPECT_STREQ(twice->problems[1].why, "given twice, another value on line 1");

    // A blank sheet: names and nothing after them.
    worksheet *blank = readbytes("C0 =            # 28 bits\nD0 =\nK1\n", r);
    EXPECT_EQ(blank->values, 0);
    EXPECT_EQ(blank->unread, 0);
    EXPECT_EQ(blank->blank, 3);

    // The walkthrough's labels of a round: f and S1(B1) are the round the lines before
    // are about.
    worksheet *walk = readbytes("R1 = ef4a6544\nE = ef4a65 ef4a65\nS1(B1) = 0\nf = 00000000\n", r);
    EXPECT_EQ(walk->unread, 0);
    for (const char *name : {"E(R1)", "S1(R1,K2)", "f(R1,K2)"})
        EXPECT_NE(walk->line[valueindex(&r, named(r, name))], 0) << name;

    // A line longer than 254 characters, and lines that say what is wrong with the fix.
    worksheet *bad = readbytes(std::string(300, '1') + "\nK_l 1b02effc7072\nS1(R0,K1) = 0x1\n", r);
    EXPECT_EQ(bad->unread, 2);
    EXPECT_STREQ(bad->problems[0].why, "the line is longer than 254 characters");
    EXPECT_STREQ(bad->problems[1].name, "K_l");
    EXPECT_STREQ(bad->problems[1].fix, "did you mean K1?");
    EXPECT_EQ(bad->values, 1);
}

// A usual mistake, made by the test's own DES.
struct mistakecase {
    owndes::slip made;  // the mistake in the test's DES
    int param, only;
    bool decrypt;
    int rounds;
    std::vector<std::string> given;  // the values given before the target
    std::string target;
    std::string phrase;  // what the tutor calls it
};

// The values of the test's own run under the names given, into given[] (and the
// target's value into target).
void givevalues(const desrecord &r, const referencedes &ref, const std::vector<std::string> &names,
                std::vector<std::vector<int>> &store, const int **given)
{
    for (const std::string &name : names) {
        valueid v = named(r, name);
        store.push_back(bitsof(refvalue(ref, v), valuesize(v.kind)));
        given[valueindex(&r, v)] = store.back().data();
    }
}

// Find the mistake the tutor names for the case's target; "" when none.
std::string phrasefor(const destables &e, const mistakecase &c, const referencetables &student)
{
    referencedes ref(block, key, c.decrypt, c.rounds, c.made, c.param, c.only, student);
    desrecord r = recordof(e, block, key, c.decrypt, c.rounds);
    std::vector<std::vector<int>> store;
    store.reserve(c.given.size() + 1);
    const int *given[mostvalues] = {};
    givevalues(r, ref, c.given, store, given);
    valueid target = named(r, c.target);
    std::vector<int> value = bitsof(refvalue(ref, target), valuesize(target.kind));
    EXPECT_NE(
        std::memcmp(value.data(), valuebits(&r, target), valuesize(target.kind) * sizeof(int)), 0)
        << c.phrase << ": the mistake changes nothing";
    mistake m{};
    if (!findmistake(&e, &r, given, target, value.data(), &m))
        return "";
    char text[100];
    mistakephrase(&e, &r, &m, text, sizeof text);
    return text;
}

// Each usual mistake, made as a rule (in every step) and as a slip (in one round), by
// the test's own DES, is named at the value it first changes.
TEST(TutorMistakes, NamesEachMistakeMadeByTheTestsOwnDes)
{
    const destables e = shippedtables();
    const std::vector<std::string> sboxin = {"E(R0)+K1"};
    const mistakecase cases[] = {
        {owndes::keysreversed,
         0,
         0,
         false,
         16,
         {"K1", "L0", "R0", "E(R0)"},
         "E(R0)+K1",
         "the round keys in reverse order"},
        {owndes::keysreversed,
         0,
         0,
         true,
         16,
         {"K16", "L0", "R0", "E(R0)"},
         "E(R0)+K16",
         "the round keys in forward order"},
        {owndes::keysreversed,
         0,
         0,
         false,
         5,
         {"L0", "R0"},
         "R1",
         "the round keys in reverse order"},
        {owndes::keysreversed,
         0,
         0,
         true,
         3,
         {"L0", "R0"},
         "R2",
         "the round keys in forward order"},
        {owndes::shiftsother,
         0,
         0,
         false,
         16,
         {"C0", "D0", "C1", "D1"},
         "C2",
         "the shifts of another round"},
        {owndes::shiftmore, 0, 0, false, 16, {"C0", "D0"}, "C1", "one shift too many"},
        {owndes::shiftmore, 0, 3, false, 16, {"C0", "D0", "C2"}, "C3", "one shift too many"},
        {owndes::shiftfewer, 0, 0, false, 16, {"C0", "D0"}, "D1", "one shift too few"},
        {owndes::notcumulative,
         0,
         0,
         false,
         16,
         {"C0", "D0"},
         "C3",
         "each round's shifts applied to C0 and D0"},
        {owndes::notcumulative,
         0,
         0,
         false,
         16,
         {"C0", "D0"},
         "D5",
         "each round's shifts applied to C0 and D0"},
        {owndes::cdswapped, 0, 0, false, 16, {"C1", "D1"}, "K1", "C and D swapped"},
        {owndes::pc2skipped, 0, 0, false, 16, {"C1", "D1"}, "K1", "PC-2 skipped"},
        {owndes::pc1skipped, 0, 0, false, 16, {}, "C0", "PC-1 skipped"},
        {owndes::ipskipped, 0, 0, false, 16, {}, "L0", "IP skipped"},
        {owndes::swapskipped, 0, 0, false, 16, {"L16", "R16"}, "R16 L16", "the final swap skipped"},
        {owndes::ipmskipped, 0, 0, false, 16, {"R16 L16"}, "Ciphertext", "inverse IP skipped"},
        {owndes::rowcolumn, 0, 0, false, 16, sboxin, "S(R0,K1)",
         "row and column swapped in the S-box lookup"},
        {owndes::middlerow, 0, 0, false, 16, sboxin, "S(R0,K1)",
         "the row taken from the middle bits"},
        {owndes::eofl, 0, 0, false, 16, {"L0", "R0"}, "E(R0)", "E applied to L instead of R"},
        {owndes::eofl, 0, 2, false, 16, {"L0", "R0"}, "R2", "E applied to L instead of R"},
        {owndes::pskipped, 0, 0, false, 16, {"S(R0,K1)"}, "f(R0,K1)", "f without P"},
        {owndes::pskipped, 0, 3, false, 16, {"L0", "R0"}, "R3", "f without P"},
        {owndes::wrongkey,
         5,
         0,
         false,
         16,
         {"K1", "E(R0)"},
         "E(R0)+K1",
         "XOR with K5 instead of K1"},
        {owndes::fromright, 0, 0, false, 16, {}, "L0", "bits numbered from the right"},
        {owndes::columns,
         owndes::tablepc1,
         0,
         false,
         16,
         {},
         "C0",
         "PC-1 read down its columns, not along its rows"},
        {owndes::columns,
         owndes::tablepc2,
         0,
         false,
         16,
         {"C1", "D1"},
         "K1",
         "PC-2 read down its columns, not along its rows"},
        {owndes::columns,
         owndes::tableip,
         0,
         false,
         16,
         {},
         "R0",
         "IP read down its columns, not along its rows"},
        {owndes::columns,
         owndes::tablee,
         0,
         false,
         16,
         {"R0"},
         "E(R0)",
         "E read down its columns, not along its rows"},
        {owndes::columns,
         owndes::tablep,
         0,
         false,
         16,
         {"S(R0,K1)"},
         "f(R0,K1)",
         "P read down its columns, not along its rows"},
        {owndes::columns,
         owndes::tableipm,
         0,
         false,
         16,
         {"R16 L16"},
         "Ciphertext",
         "inverse IP read down its columns, not along its rows"},
        {owndes::inverse,
         owndes::tableip,
         0,
         false,
         16,
         {},
         "L0",
         "IP applied the other way round (its inverse)"},
        {owndes::inverse,
         owndes::tableipm,
         0,
         true,
         16,
         {"R16 L16"},
         "Plaintext",
         "inverse IP applied the other way round (its inverse)"},
        {owndes::inverse,
         owndes::tablep,
         0,
         false,
         16,
         {"S(R0,K1)"},
         "f(R0,K1)",
         "P applied the other way round (its inverse)"},
        {owndes::rowfirsttwo, 0, 0, false, 16, sboxin, "S(R0,K1)",
         "the S-box row taken from bits 1 and 2"},
        {owndes::rowreversed, 0, 0, false, 16, sboxin, "S(R0,K1)",
         "the S-box row read as bits 6 and 1, not 1 and 6"},
        {owndes::columnleft, 0, 0, false, 16, sboxin, "S(R0,K1)",
         "the S-box entry one column to the left"},
        {owndes::columnright, 0, 0, false, 16, sboxin, "S(R0,K1)",
         "the S-box entry one column to the right"},
        {owndes::columnright,
         0,
         4,
         false,
         16,
         {"L0", "R0"},
         "R4",
         "the S-box entry one column to the right"},
    };
    for (const mistakecase &c : cases)
        EXPECT_EQ(phrasefor(e, c, referencetables()), c.phrase)
            << "made: " << c.made << " " << c.param;

    // The shifts of the round before are that round's: round 3 (2 shifts) with round 2's
    // (1), where the next round's would be right.
    desrecord r = recordof(e, block, key, false);
    referencedes ref(block, key, false);
    const int *given[mostvalues] = {};
    std::vector<std::vector<int>> store;
    store.reserve(4);
    givevalues(r, ref, {"C0", "D0", "C2"}, store, given);
    std::vector<int> c3 = bitsof(referencedes::rotate(ref.c[2], 1), 28);
    mistake m{};
    ASSERT_TRUE(findmistake(&e, &r, given, named(r, "C3"), c3.data(), &m));
    EXPECT_STREQ(mistakecode(m.kind), "shifts-other-round");
    EXPECT_EQ(m.variant, 1);
}

// The tables of a folder with S3 and P edited (S3's rows turned, P's entries 1 and 3
// exchanged), for the test's own DES and as the engine's tables.
void editedtables(referencetables *t, destables *e)
{
    for (int row = 0; row < 4; row++)
        for (int c = 0; c < 16; c++)
            t->s[2][16 * row + c] = referencedes::sbox(2)[16 * ((row + 1) % 4) + c];
    std::swap(t->p[0], t->p[2]);
    *e = shippedtables();
    for (int row = 0; row < 4; row++)
        for (int c = 0; c < 16; c++)
            e->sboxes[c][row][2] = t->s[2][16 * row + c];
    std::swap(e->p[0], e->p[2]);
}

// With edited tables: the standard's table used instead names the table; a PC-2 that
// can be inverted, applied the other way round.
TEST(TutorMistakes, TheStandardsTablesAndAnInvertiblePc2)
{
    referencetables edited;
    destables e;
    editedtables(&edited, &e);
    // The student computes with the standard's S3 (or P), the run is on the edited tables.
    referencetables standard = edited, standardp = edited;
    for (int j = 0; j < 64; j++)
        standard.s[2][j] = referencedes::sbox(2)[j];
    std::swap(standardp.p[0], standardp.p[2]);
    auto standardphrase = [&](const referencetables &tables, const std::vector<std::string> &given,
                              const std::string &target) {
        referencedes student(block, key, false, 16, owndes::noslip, 0, 0, tables);
        referencedes right(block, key, false, 16, owndes::noslip, 0, 0, edited);
        desrecord r = recordof(e, block, key, false);
        EXPECT_EQ(numberof(valuebits(&r, named(r, "S(R0,K1)")), 32), right.s[1]);
        std::vector<std::vector<int>> store;
        store.reserve(given.size());
        const int *g[mostvalues] = {};
        givevalues(r, student, given, store, g);
        valueid t = named(r, target);
        std::vector<int> value = bitsof(refvalue(student, t), valuesize(t.kind));
        mistake m{};
        if (!findmistake(&e, &r, g, t, value.data(), &m))
            return std::string();
        char text[200];
        mistakesentence(&e, &r, &m, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(standardphrase(standard, {"E(R0)+K1"}, "S(R0,K1)"),
              "Your value is what the standard's S3 gives: these tables differ from it.");
    EXPECT_EQ(standardphrase(standardp, {"S(R0,K1)"}, "f(R0,K1)"),
              "Your value is what the standard's P gives: these tables differ from it.");

    // A PC-2 that holds each of 1 to 48 once can be inverted.
    referencetables invertible;
    for (int j = 0; j < 48; j++)
        invertible.pc2[j] = 1 + (7 * j + 3) % 48;
    destables ie = shippedtables();
    std::copy(invertible.pc2, invertible.pc2 + 48, ie.pc2);
    mistakecase c = {owndes::inverse,
                     owndes::tablepc2,
                     0,
                     false,
                     16,
                     {"C1", "D1"},
                     "K1",
                     "PC-2 applied the other way round (its inverse)"};
    referencedes student(block, key, false, 16, owndes::inverse, owndes::tablepc2, 0, invertible);
    desrecord r = recordof(ie, block, key, false);
    std::vector<std::vector<int>> store;
    store.reserve(2);
    const int *given[mostvalues] = {};
    givevalues(r, student, c.given, store, given);
    std::vector<int> value = bitsof(student.k[1], 48);
    mistake m{};
    ASSERT_TRUE(findmistake(&ie, &r, given, named(r, "K1"), value.data(), &m));
    char text[100];
    mistakephrase(&ie, &r, &m, text, sizeof text);
    EXPECT_EQ(std::string(text), c.phrase);
}

// Mistakes of writing a value down: back to front (the value, each group of 4), the
// right value of another value, one digit copied wrongly; each with the check's sentence.
TEST(TutorMistakes, WritingSlips)
{
    const destables e = shippedtables();
    desrecord r = recordof(e, block, key, false);
    referencedes ref(block, key, false);
    auto reversed = [](uint64_t v, int n, int group) {
        uint64_t out = 0;
        for (int j = 0; j < n; j += group)
            for (int t = 0; t < group; t++)
                out |= (v >> (n - 1 - (j + t)) & 1) << (n - 1 - (j + group - 1 - t));
        return out;
    };
    const struct {
        std::vector<std::pair<std::string, uint64_t>> given;
        std::string target;
        uint64_t value;
        std::string sentence;
    } cases[] = {
        {{},
         "K1",
         reversed(ref.k[1], 48, 48),
         "A usual mistake gives your value: the bits written back to front."},
        {{},
         "R1",
         reversed(ref.r[1], 32, 4),
         "A usual mistake gives your value: each group of 4 bits written back to front."},
        {{}, "R1", ref.r[0], "Your value is the right value of R0."},
        {{},
         "K1",
         ref.k[1] ^ (0x7ULL << 20),
         "One digit differs from the right value: a copying slip?"},
    };
    for (const auto &c : cases) {
        std::vector<std::vector<int>> store;
        store.reserve(c.given.size());
        const int *given[mostvalues] = {};
        for (const auto &g : c.given) {
            valueid v = named(r, g.first);
            store.push_back(bitsof(g.second, valuesize(v.kind)));
            given[valueindex(&r, v)] = store.back().data();
        }
        valueid t = named(r, c.target);
        std::vector<int> value = bitsof(c.value, valuesize(t.kind));
        mistake m{};
        ASSERT_TRUE(findmistake(&e, &r, given, t, value.data(), &m)) << c.sentence;
        char text[200];
        mistakesentence(&e, &r, &m, text, sizeof text);
        EXPECT_EQ(std::string(text), c.sentence);
    }
    // Another value's right value, whatever mistake gives it too: K1 = K16 (one shift too
    // few in round 1), C3 = C2 (C0 shifted by round 3's shifts alone).
    const int *nothing[mostvalues] = {};
    for (const auto &same :
         std::vector<std::pair<std::string, std::string>>{{"K1", "K16"}, {"C3", "C2"}}) {
        valueid t = named(r, same.first), other = named(r, same.second);
        std::vector<int> value = bitsof(refvalue(ref, other), valuesize(t.kind));
        valuejudgement j;
        judgevalue(&e, &r, nothing, t, value.data(), 1, &j);
        EXPECT_EQ(j.samefield, valueindex(&r, other)) << same.first;
        EXPECT_TRUE(j.found) << same.first;
    }
    // Two digits differ: no copying slip.
    std::vector<int> two = bitsof(ref.k[1] ^ 0x11ULL, 48);
    mistake m{};
    EXPECT_FALSE(findmistake(&e, &r, nothing, named(r, "K1"), two.data(), &m) &&
                 m.kind == copyingslip);
}

// A wrong S-box output: which box, the right row and column and entry, and where the
// given entry stands in that row and in that column, by the test's own S-box table.
TEST(TutorCheck, LocatesAWrongSboxEntry)
{
    const destables e = shippedtables();
    desrecord r = recordof(e, block, key, false);
    referencedes ref(block, key, false);
    const int *given[mostvalues] = {};
    for (int box = 1; box <= 8; box++)
        for (int entry = 0; entry < 16; entry++) {
            int row = ref.row[1][box - 1], column = ref.column[1][box - 1];
            const int *s = referencedes::sbox(box - 1);
            if (entry == s[16 * row + column])
                continue;
            std::vector<int> value = bitsof(static_cast<uint64_t>(entry), 4);
            valuejudgement j;
            judgevalue(&e, &r, given, {sboxentry, 1, box}, value.data(), 1, &j);
            ASSERT_FALSE(j.right);
            ASSERT_TRUE(j.hasplace);
            EXPECT_EQ(j.place.box, box - 1);
            EXPECT_EQ(j.place.row, row);
            EXPECT_EQ(j.place.column, column);
            EXPECT_EQ(j.place.entry, s[16 * row + column]);
            EXPECT_EQ(j.place.given, entry);
            int incolumn = -1, inrow = -1;
            for (int c = 15; c >= 0; c--)
                incolumn = s[16 * row + c] == entry ? c : incolumn;
            for (int w = 3; w >= 0; w--)
                inrow = s[16 * w + column] == entry ? w : inrow;
            EXPECT_EQ(j.place.incolumn, incolumn);
            EXPECT_EQ(j.place.inrow, inrow);
        }
}

// The check of a sheet: each value judged in DES's order, the first wrong one with its
// mistake, a later one that follows from it; the status counts the lines not read.
TEST(TutorCheck, JudgesASheet)
{
    const destables e = shippedtables();
    desrecord r = recordof(e, block, key, false);
    referencedes slipped(block, key, false, 16, owndes::pc2skipped);
    char sheet[400];
    std::snprintf(sheet, sizeof sheet,
                  "K1 = %012llx\nE(R0) = %012llx\nE(R0)+K1 = %012llx\nX9 = 1\n",
                  static_cast<unsigned long long>(slipped.k[1]),
                  static_cast<unsigned long long>(slipped.e[1]),
                  static_cast<unsigned long long>(slipped.x[1]));
    worksheet *w = readbytes(sheet, r);
    static checkresult c;
    checksheet(&e, &r, w, &c);
    ASSERT_EQ(c.count, 3);
    EXPECT_EQ(c.right, 1);
    EXPECT_EQ(c.wrong, 2);
    EXPECT_EQ(c.firstwrong, 0);
    EXPECT_TRUE(c.values[0].found);
    EXPECT_STREQ(mistakecode(c.values[0].m.kind), "pc2-skipped");
    EXPECT_TRUE(c.values[1].right);
    EXPECT_TRUE(c.values[2].follows);
    EXPECT_EQ(c.values[2].inputstate[1], inputwrong);
    EXPECT_EQ(checkstatus(w, &c), 3);
    worksheet *right = readbytes("K1 = 1b02effc7072\n", r);
    checksheet(&e, &r, right, &c);
    EXPECT_EQ(checkstatus(right, &c), 0);
    worksheet *unread = readbytes("K1 = 1b02effc7072\nK_l = 0\n", r);
    checksheet(&e, &r, unread, &c);
    EXPECT_EQ(checkstatus(unread, &c), 3);
    worksheet *nothing = readbytes("K_l = 0\n", r);
    checksheet(&e, &r, nothing, &c);
    EXPECT_EQ(checkstatus(nothing, &c), 2);
}

// The quiz as a session: the values of the selection in order, "n of m"; a wrong
// answer gets a hint, a second wrong one the right value; skip and q; the values
// missed kept for the review.
TEST(TutorQuiz, AsksHintsSkipsAndKeepsTheMissed)
{
    const destables e = shippedtables();
    desrecord r = recordof(e, block, key, false);
    referencedes ref(block, key, false);
    valueselection one = {0, 1, drillnone};
    static quizsession q;
    quizbegin(&q, &e, &r, &one);
    EXPECT_EQ(q.count, 16);  // C1, D1, K1, then round 1's 13 values
    valueselection sboxes = {0, 0, drillsbox};
    quizbegin(&q, &e, &r, &sboxes);
    EXPECT_EQ(q.count, 128);
    valueselection keys = {0, 0, drillkeys};
    quizbegin(&q, &e, &r, &keys);
    EXPECT_EQ(q.count, 2 + 3 * 16);
    valueselection round = {0, 3, drillround};
    quizbegin(&q, &e, &r, &round);
    EXPECT_EQ(q.count, 13);  // E(R2), E(R2)+K3, S1 to S8, f, L3, R3
    valueid v;
    ASSERT_TRUE(quizcurrent(&q, &v));
    EXPECT_EQ(nameof(r, v), "E(R2)");

    // The S-boxes of round 1: a wrong answer, the hint gives row and column; the decimal
    // entry is right at the second try; skip; two wrong answers; q.
    valueselection round1 = {0, 1, drillsbox};
    quizbegin(&q, &e, &r, &round1);
    quizverdict a;
    quizanswer(&q, "3", 0, &a);
    ASSERT_EQ(a.outcome, answerwrong);
    EXPECT_EQ(a.hint.kind, hintsbox);
    EXPECT_EQ(a.hint.row, ref.row[1][0]);
    EXPECT_EQ(a.hint.column, ref.column[1][0]);
    EXPECT_EQ(a.hint.input, static_cast<int>(ref.x[1] >> 42 & 63));
    quizanswer(&q, std::to_string(ref.entry[1][0]).c_str(), 0, &a);
    EXPECT_EQ(a.outcome, answerright);
    quizanswer(&q, "skip", 0, &a);
    EXPECT_EQ(a.outcome, answerskipped);
    quizanswer(&q, "zz", 0, &a);
    EXPECT_EQ(a.outcome, answernotread);
    int wrong = (ref.entry[1][2] + 1) % 16;
    quizanswer(&q, std::to_string(wrong).c_str(), 0, &a);
    EXPECT_EQ(a.outcome, answerwrong);
    quizanswer(&q, std::to_string(wrong).c_str(), 0, &a);
    EXPECT_EQ(a.outcome, answershown);
    ASSERT_TRUE(quizcurrent(&q, &v));
    EXPECT_EQ(nameof(r, v), "S4(R0,K1)");
    quizanswer(&q, "q", 0, &a);
    EXPECT_EQ(a.outcome, answerquit);
    EXPECT_EQ(q.answered, 2);
    EXPECT_EQ(q.firsttry, 0);
    EXPECT_EQ(q.secondtry, 1);
    EXPECT_EQ(q.skipped, 1);
    ASSERT_EQ(q.nmissed, 3);
    const int how[] = {answerright, answerskipped, answershown};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(q.missed[i], valueindex(&r, {sboxentry, 1, i + 1}));
        EXPECT_EQ(q.missedhow[i], how[i]);
    }

    // A hint for a table step names the first wrong bit and where it comes from.
    std::vector<int> k1 = bitsof(ref.k[1] ^ (1ULL << 42), 48);  // bit 6 wrong
    valuehint h;
    hintfor(&e, &r, named(r, "K1"), k1.data(), &h);
    EXPECT_EQ(h.kind, hintselect);
    EXPECT_EQ(h.bit, 6);
    EXPECT_EQ(h.source, 5);  // PC-2's entry 6
}

// The key's facts: the parity of each byte, the unused key bits, the weak and semi-weak
// keys of the standard's key schedule (4 and 12), and keys that differ only in the
// parity bits.
TEST(TutorKeyFacts, ParityWeakKeysAndUnusedBits)
{
    const destables e = shippedtables();
    keyfacts f;
    std::vector<int> k = bitsof(0x133457799bbcdef1ULL, 64);  // byte 7 even
    findkeyfacts(&e, k.data(), &f);
    ASSERT_EQ(f.neven, 1);
    EXPECT_EQ(f.even[0], 7);
    EXPECT_TRUE(f.parityunused);
    EXPECT_EQ(f.nunused, 8);
    EXPECT_EQ(f.weak, 4u);
    EXPECT_EQ(f.semiweak, 12u);
    EXPECT_TRUE(f.deskey);
    EXPECT_TRUE(f.inverts);
    EXPECT_EQ(f.ndiffering, 0);
    std::vector<int> other = bitsof(0x133457799bbcdef0ULL, 64),
                     far = bitsof(0x033457799bbcdef1ULL, 64);
    EXPECT_TRUE(differunused(&f, k.data(), other.data()));
    EXPECT_FALSE(differunused(&f, k.data(), far.data()));
    EXPECT_FALSE(differunused(&f, k.data(), k.data()));
    std::vector<int> weak = bitsof(0x0101010101010101ULL, 64);
    findkeyfacts(&e, weak.data(), &f);
    EXPECT_EQ(f.kind, keyweak);
}

// An exercise per student: the same for the same seed and name, another for another;
// the key with odd parity in every byte.
TEST(TutorExercise, ABlockAndKeyPerStudent)
{
    int b1[64], k1[64], b2[64], k2[64], b3[64], k3[64];
    exercise(7, "alice", b1, k1);
    exercise(7, "alice", b2, k2);
    EXPECT_EQ(std::memcmp(b1, b2, sizeof b1), 0);
    EXPECT_EQ(std::memcmp(k1, k2, sizeof k1), 0);
    exercise(7, "bob", b2, k2);
    exercise(8, "alice", b3, k3);
    EXPECT_NE(std::memcmp(b1, b2, sizeof b1), 0);
    EXPECT_NE(std::memcmp(b1, b3, sizeof b1), 0);
    for (const int *k : {k1, k2, k3})
        for (int byte = 0; byte < 8; byte++) {
            int ones = 0;
            for (int j = 0; j < 8; j++)
                ones += k[8 * byte + j];
            EXPECT_EQ(ones % 2, 1);
        }
    char name[64];
    studentname("alice.txt", name, sizeof name);
    EXPECT_STREQ(name, "alice");
    studentname("bob.sheet.txt", name, sizeof name);
    EXPECT_STREQ(name, "bob.sheet");
    studentname(".hidden", name, sizeof name);
    EXPECT_STREQ(name, ".hidden");
}

}  // namespace
