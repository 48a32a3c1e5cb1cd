// destrace --check: worksheets of values computed by hand, made by the test's own DES,
// with and without the usual mistakes, and worksheets that cannot be read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"
#include "referencedes.h"

namespace {

using namespace owndes;  // the test DES's mistakes

// A value of a run under the name the worksheet gives it.
struct named {
    std::string name;
    uint64_t value;
    int bits;
};

// Every value of a run in the order DES computes them, named as the trace names them.
std::vector<named> allvalues(const referencedes &ref, bool decrypt, int rounds)
{
    std::vector<named> v = {{"C0", ref.c[0], 28}, {"D0", ref.d[0], 28}};
    for (int n = 1; n <= rounds; n++) {
        std::string s = std::to_string(n);
        v.push_back({"C" + s, ref.c[n], 28});
        v.push_back({"D" + s, ref.d[n], 28});
        v.push_back({"K" + s, ref.k[n], 48});
    }
    v.push_back({"L0", ref.l[0], 32});
    v.push_back({"R0", ref.r[0], 32});
    for (int i = 1; i <= rounds; i++) {
        std::string n = std::to_string(i), p = std::to_string(i - 1),
                    k = std::to_string(ref.key[i]);
        std::string rk = "(R" + p + ",K" + k + ")";
        v.push_back({"E(R" + p + ")", ref.e[i], 48});
        v.push_back({"E(R" + p + ")+K" + k, ref.x[i], 48});
        for (int b = 0; b < 8; b++)
            v.push_back({"S" + std::to_string(b + 1) + rk, ref.s[i] >> (28 - 4 * b) & 15, 4});
        v.push_back({"S" + rk, ref.s[i], 32});
        v.push_back({"f" + rk, ref.f[i], 32});
        v.push_back({"L" + n, ref.l[i], 32});
        v.push_back({"R" + n, ref.r[i], 32});
    }
    std::string n = std::to_string(rounds);
    v.push_back({"R" + n + " L" + n, ref.pre, 64});
    v.push_back({decrypt ? "Plaintext" : "Ciphertext", ref.result, 64});
    return v;
}

// The value in binary, in groups of four, or in hexadecimal.
std::string written(uint64_t value, int bits, bool hexadecimal)
{
    std::string s;
    if (hexadecimal) {
        char text[20];
        std::snprintf(text, sizeof text, "%0*llx", bits / 4,
                      static_cast<unsigned long long>(value));
        return text;
    }
    for (int j = 0; j < bits; j++) {
        if (j > 0 && j % 4 == 0)
            s += ' ';
        s += static_cast<char>('0' + (value >> (bits - 1 - j) & 1));
    }
    return s;
}

// The worksheet lines "NAME = VALUE" for the named values, in the order given.
std::string worksheet(const std::vector<named> &values, const std::vector<std::string> &names)
{
    std::string sheet;
    for (const std::string &name : names)
        for (const named &v : values)
            if (v.name == name)
                sheet += name + " = " + written(v.value, v.bits, v.bits % 8 == 4) + "\n";
    return sheet;
}

// destrace --check on a worksheet written to sheet.txt beside the table files; every
// line it prints within 80 columns.
runresult check(const std::string &sheet, const std::vector<std::string> &args)
{
    tempdir dir;
    copytables(dir.path);
    writefile(dir.path + "/sheet.txt", sheet);
    std::vector<std::string> argv = {bindir() + "/destrace", "--check", "sheet.txt"};
    argv.insert(argv.end(), args.begin(), args.end());
    runresult r = runcommand(argv, "", dir.path);
    for (const std::string *text : {&r.out, &r.err}) {
        size_t start = 0, end;
        while ((end = text->find('\n', start)) != std::string::npos) {
            EXPECT_LE(end - start, 80u) << text->substr(start, end - start);
            start = end + 1;
        }
    }
    return r;
}

const uint64_t block = 0x0123456789abcdefULL, key = 0x133457799bbcdff1ULL;
const std::vector<std::string> workedexample = {"0123456789abcdef", "133457799bbcdff1"};

// Every value of a run, in hexadecimal and binary, names in several spellings, comments
// and blank lines, CR LF line ends: all right, status 0. Random runs in both directions
// and of fewer rounds too.
TEST(Check, AWorksheetWithEveryValueRight)
{
    referencedes ref(block, key, false);
    std::string sheet = "# The worked example, every value\r\n\n";
    // Other spellings of some names.
    const std::vector<std::pair<std::string, std::string>> spelled = {
        {"E(R0)+K1", "e(r0) XOR k1 ="}, {"E(R1)+K2", "E(R1) ^ K :"}, {"S1(R0,K1)", "s1(r0)"},
        {"f(R0,K1)", "f(R0)"},          {"R16 L16", "preoutput"},    {"C5", "c 5 ="}};
    bool hexadecimal = false;
    for (const named &v : allvalues(ref, false, 16)) {
        std::string name = v.name + (hexadecimal ? "  " : " :");
        for (const auto &s : spelled)
            if (s.first == v.name)
                name = s.second;
        sheet += name + " " + written(v.value, v.bits, hexadecimal) + "  # by hand\r\n";
        hexadecimal = !hexadecimal;
    }
    runresult r = check(sheet, workedexample);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Worksheet sheet.txt: encrypting 0123456789abcdef under "
                          "133457799bbcdff1.\nTables: the standard's.\n\n"
                          "278 values given: all right.\n\nValue by value:\n"
                          "C0          right\nD0          right\n",
                          0),
              0u)
        << r.out;
    ASSERT_GE(r.out.size(), 36u);
    EXPECT_EQ(r.out.substr(r.out.size() - 36), "R16 L16     right\nCiphertext  right\n");

    std::mt19937_64 random(29);
    for (int t = 0; t < 8; t++) {
        uint64_t b = random(), k = random();
        bool decrypt = t % 2 == 1;
        int rounds = t < 4 ? 16 : 1 + static_cast<int>(random() % 15);
        referencedes other(b, k, decrypt, rounds);
        std::string all;
        for (const named &v : allvalues(other, decrypt, rounds))
            all += v.name + " = " + written(v.value, v.bits, v.bits != 4) + "\n";
        std::vector<std::string> args = {written(b, 64, true), written(k, 64, true), "--rounds",
                                         std::to_string(rounds)};
        if (decrypt)
            args.push_back("-d");
        runresult o = check(all, args);
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        EXPECT_NE(o.out.find(std::to_string(6 + 17 * rounds) + " values given: all right.\n"),
                  std::string::npos);
    }
}

// Each usual mistake, made by the test's own DES in every step, is named at the first
// wrong value of a worksheet that holds the listed values.
TEST(Check, NamesTheUsualMistakes)
{
    struct mistakecase {
        slip mistake;
        int param;
        bool decrypt;
        std::vector<std::string> names;
        std::string firstwrong, diagnosis;
    };
    const mistakecase cases[] = {
        {keysreversed,
         0,
         false,
         {"K1", "L0", "R0", "E(R0)", "E(R0)+K1"},
         "E(R0)+K1",
         "the round keys in reverse order"},
        {keysreversed,
         0,
         true,
         {"K16", "L0", "R0", "E(R0)", "E(R0)+K16"},
         "E(R0)+K16",
         "the round keys in forward order"},
        {keysreversed, 0, false, {"L0", "R0", "R1"}, "R1", "the round keys in reverse order"},
        {shiftsother,
         0,
         false,
         {"C0", "D0", "C1", "D1", "C2", "D2"},
         "C2",
         "the shifts of another round"},
        {shiftmore, 0, false, {"C0", "D0", "C3"}, "C3", "one shift too many"},
        {shiftfewer, 0, false, {"C0", "D0", "C3"}, "C3", "one shift too few"},
        {cdswapped, 0, false, {"C1", "D1", "K1"}, "K1", "C and D swapped"},
        {pc2skipped, 0, false, {"C1", "D1", "K1"}, "K1", "PC-2 skipped"},
        {pc1skipped, 0, false, {"C0", "D0"}, "C0", "PC-1 skipped"},
        {ipskipped, 0, false, {"L0", "R0"}, "L0", "IP skipped"},
        {swapskipped, 0, false, {"L16", "R16", "R16 L16"}, "R16 L16", "the final swap skipped"},
        {swapskipped, 0, false, {"Ciphertext"}, "Ciphertext", "the final swap skipped"},
        {ipmskipped, 0, false, {"R16 L16", "Ciphertext"}, "Ciphertext", "inverse IP skipped"},
        {rowcolumn,
         0,
         false,
         {"E(R0)+K1", "S(R0,K1)"},
         "S(R0,K1)",
         "row and column swapped in the S-box lookup"},
        {rowcolumn,
         0,
         false,
         {"E(R0)+K1", "S5(R0,K1)"},
         "S5(R0,K1)",
         "row and column swapped in the S-box lookup"},
        {middlerow,
         0,
         false,
         {"E(R0)+K1", "S(R0,K1)"},
         "S(R0,K1)",
         "the row taken from the middle bits"},
        {eofl, 0, false, {"L0", "R0", "E(R0)"}, "E(R0)", "E applied to L instead of R"},
        {pskipped, 0, false, {"S(R0,K1)", "f(R0,K1)"}, "f(R0,K1)", "f without P"},
        {pskipped, 0, false, {"K1", "L0", "R0", "R1"}, "R1", "f without P"},
        {wrongkey, 5, false, {"K1", "E(R0)", "E(R0)+K1"}, "E(R0)+K1", "XOR with K5 instead of K1"},
        {fromright, 0, false, {"L0", "R0"}, "L0", "bits numbered from the right"},
    };
    for (const mistakecase &c : cases) {
        referencedes ref(block, key, c.decrypt, 16, c.mistake, c.param);
        std::string sheet = worksheet(allvalues(ref, c.decrypt, 16), c.names);
        std::vector<std::string> args = workedexample;
        if (c.decrypt)
            args.push_back("-d");
        runresult r = check(sheet, args);
        EXPECT_EQ(r.status, 3) << c.diagnosis << "\n" << sheet << r.out << r.err;
        std::string name = c.firstwrong + std::string(12 - c.firstwrong.size(), ' ');
        size_t first = r.out.find(" wrong (line ");
        ASSERT_NE(first, std::string::npos) << c.diagnosis << "\n" << r.out;
        size_t line = r.out.rfind('\n', first) + 1;
        EXPECT_EQ(r.out.substr(line, name.size() + 5), name + "wrong") << c.diagnosis << "\n"
                                                                       << r.out;
        EXPECT_NE(r.out.find("  A usual mistake gives your value: " + c.diagnosis + ".\n", first),
                  std::string::npos)
            << c.diagnosis << "\n"
            << r.out;
    }
}

// One wrong value among right ones: it alone is wrong, with the bits that differ marked,
// what it is made from, and the mistake that gives it (one digit copied wrongly); the
// summary first. A later value computed from a wrong one is wrong too, and said to
// follow from it.
TEST(Check, AWrongValueAmongRightOnes)
{
    referencedes ref(block, key, false);
    std::vector<named> values = allvalues(ref, false, 16);
    std::string sheet = worksheet(values, {"K1", "E(R0)"}) + "E(R0)+K1 = 6117ba866526\n" +
                        worksheet(values, {"S(R0,K1)", "f(R0,K1)", "L1", "R1"});
    runresult r = check(sheet, workedexample);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Worksheet sheet.txt: encrypting 0123456789abcdef under 133457799bbcdff1.\n"
              "Tables: the standard's.\n\n"
              "7 values given: 6 right, 1 wrong; the first wrong one is E(R0)+K1 on line 3.\n"
              "One digit differs from the right value: a copying slip?\n\n"
              "Value by value:\n"
              "K1          right\n"
              "E(R0)       right\n"
              "E(R0)+K1    wrong (line 3)\n"
              "  yours    6117ba866526  011000 010001 011110 111010 100001 100110 010100 100110\n"
              "  right    6117ba866527  011000 010001 011110 111010 100001 100110 010100 100111\n"
              "                                                                               ^\n"
              "  Made from E(R0) (right) and K1 (right) by xor.\n"
              "  One digit differs from the right value: a copying slip?\n"
              "S(R0,K1)    right\n"
              "f(R0,K1)    right\n"
              "L1          right\n"
              "R1          right\n");

    // K1 wrong (PC-2 skipped), E(R0)+K1 made from it: both wrong, the second follows.
    referencedes slipped(block, key, false, 16, pc2skipped);
    std::vector<named> own = allvalues(slipped, false, 16);
    runresult o = check(worksheet(own, {"K1", "E(R0)", "E(R0)+K1"}), workedexample);
    EXPECT_EQ(o.status, 3);
    size_t k1 = o.out.find("K1          wrong (line 1)\n"),
           ek = o.out.find("E(R0)+K1    wrong (line 3)\n");
    ASSERT_NE(k1, std::string::npos) << o.out;
    ASSERT_NE(ek, std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\nA usual mistake gives your value: PC-2 skipped.\n"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("  A usual mistake gives your value: PC-2 skipped.\n", k1),
              std::string::npos);
    EXPECT_NE(
        o.out.find("  Made from E(R0) (right) and K1 (wrong) by xor.\n"
                   "  It follows from your values before it: the earlier mistake carried on.\n",
                   ek),
        std::string::npos)
        << o.out;

    // --first: the first wrong value and its diagnosis, then no more.
    runresult first = check(worksheet(own, {"K1", "E(R0)", "E(R0)+K1"}),
                            {"--first", workedexample[0], workedexample[1]});
    EXPECT_EQ(first.status, 3);
    EXPECT_EQ(first.out.find("E(R0)+K1    wrong"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("  A usual mistake gives your value: PC-2 skipped.\n"
                             "(--first: the values after it are not shown.)\n"),
              std::string::npos)
        << first.out;

    // A wrong S-box output, given as the decimal entry: where it stands in the S-box.
    runresult box = check("E(R0)+K1 = 6117ba866527\nS1(R0,K1) = 12\n", workedexample);
    EXPECT_NE(box.out.find("  A usual mistake gives your value: the S-box entry one column to "
                           "the left.\n  S1: row 0, column 12 holds 5 (0101); your 12 (1100) "
                           "stands in row 0 at column\n  11, not in column 12.\n"),
              std::string::npos)
        << box.out;
}

// A worksheet that gives nothing to check: every line that is wrong, with its number and
// the fix, on standard error, status 2.
TEST(Check, AWorksheetThatGivesNothingToCheck)
{
    struct sheetcase {
        std::string sheet, errors;
    };
    const sheetcase cases[] = {
        {"K17 = 0\n", "destrace: sheet.txt, line 1: K17: there is no K17 in 16 rounds\n"},
        {"K0 = 0\n",
         "destrace: sheet.txt, line 1:\n  K0: there is no K0: the key schedule makes K1 to K16\n"},
        {"E(R16) = 0\nf(R16) = 0\n",
         "destrace: sheet.txt, line 1: E(R16): there is no round with R16 in 16 rounds\n"
         "destrace: sheet.txt, line 2: f(R16): there is no round with R16 in 16 rounds\n"},
        {"\n\nX1 = 00\n", "destrace: sheet.txt, line 3:\n  X1: not the name of a value (destrace "
                          "--help lists them)\n"},
        {"K_l = 1b02effc7072\n",
         "destrace: sheet.txt, line 1:\n  K_l: not the name of a value (destrace --help lists "
         "them); did you mean K1?\n"},
        {"K1 = 1b02effc707\n",
         "destrace: sheet.txt, line 1:\n  K1: 48 bits are 12 hexadecimal or 48 binary digits, "
         "not 11\n"},
        {"L0 = cc00ccfg\n",
         "destrace: sheet.txt, line 1: L0: 'g' is not a hexadecimal or binary digit\n"},
        {"R0 = 0x11110000101010101111000010101010\n",
         "destrace: sheet.txt, line 1:\n  R0:\n  32 digits, not all 0 or 1: 32 binary or 8 "
         "hexadecimal;\n  drop the 0x: these are 32 binary digits\n"},
        {"E(R0)+K16 = 6117ba866527\n",
         "destrace: sheet.txt, line 1:\n  E(R0)+K16: round 1 (the one with R0) uses K1 when "
         "encrypting, not K16\n"},
        {"E(R0) + K16 6117ba866527\n",
         "destrace: sheet.txt, line 1:\n  E(R0) + K16: round 1 (the one with R0) uses K1 when "
         "encrypting, not K16\n"},
        {"R15 L15 = 00\n",
         "destrace: sheet.txt, line 1: R15 L15: the preoutput is R16 L16 in 16 rounds\n"},
    };
    for (const sheetcase &c : cases) {
        runresult r = check(c.sheet, workedexample);
        EXPECT_EQ(r.status, 2) << c.sheet;
        EXPECT_EQ(r.err, c.errors);
        EXPECT_EQ(r.out, "");
    }
    // A blank sheet: names and nothing to check.
    for (const char *blank : {"# nothing yet\n\n", "C0 =\nR0\n"}) {
        runresult empty = check(blank, workedexample);
        EXPECT_EQ(empty.status, 2);
        EXPECT_EQ(empty.err, "destrace: the worksheet sheet.txt holds no values\n");
    }
    // An endless device: its first MiB, and no more.
    runresult endless = runcommand(
        {bindir() + "/destrace", "--check", "/dev/zero", workedexample[0], workedexample[1]}, "",
        bindir());
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "destrace: /dev/zero, line 1: the worksheet is longer than 1 MiB\n");
    runresult missing = runcommand({bindir() + "/destrace", "--check", "/nonexistent/sheet.txt",
                                    workedexample[0], workedexample[1]},
                                   "", bindir());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "destrace: the worksheet /nonexistent/sheet.txt cannot be opened\n");
    runresult directory = runcommand(
        {bindir() + "/destrace", "--check", "/", workedexample[0], workedexample[1]}, "", bindir());
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "destrace: the worksheet / cannot be read\n");
}

// Lines that cannot be read among right ones: each named in the report with the fix,
// the others checked; status 3, the lines not read counted in the summary.
TEST(Check, UnreadLinesAmongRightOnes)
{
    const std::string sheet = "K1 1b02effc7072\n"
                              "S9(R0) = 1\n"
                              "L0 = cc00ccff\n"
                              "C0 = \x01\n" +
                              std::string(300, 'x') +
                              "\n"
                              "k1 = 1b02effc7073\n"
                              "R0 = f0aa\x1a\n"
                              "R1 = ef4a6544\n";
    runresult r = check(sheet, workedexample);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Worksheet sheet.txt: encrypting 0123456789abcdef under 133457799bbcdff1.\n"
                     "Tables: the standard's.\n\n"
                     "3 values given: all right.\n"
                     "5 lines could not be read (below).\n\n"
                     "Not read:\n"
                     "  line 2: S9(R0): not the name of a value (destrace --help lists them)\n"
                     "  line 4: C0: a control character is not a hexadecimal or binary digit\n"
                     "  line 5: the line is longer than 254 characters\n"
                     "  line 6: k1: given twice, another value on line 1\n"
                     "  line 7: R0: a control character is not a hexadecimal or binary digit\n\n"
                     "Value by value:\n"
                     "K1          right\n"
                     "L0          right\n"
                     "R1          right\n");
}

// The worksheet's bytes: at most 1 MiB, with or without a line break at its end; lines
// that end in CR alone are lines, and said so.
TEST(Check, TheWorksheetsBytes)
{
    for (bool lastbreak : {false, true}) {
        // A value, comment lines, and the last line ending at byte 1048576.
        std::string sheet = "L0 = cc00ccff\n";
        while (sheet.size() + 80 < 1048576)
            sheet += "#" + std::string(78, '-') + "\n";
        sheet += "#" + std::string(1048576 - sheet.size() - 2, ' ') + (lastbreak ? "\n" : "#");
        ASSERT_EQ(sheet.size(), 1048576u);
        runresult r = check(sheet, workedexample);
        EXPECT_EQ(r.status, 0) << lastbreak << r.err;
        EXPECT_NE(r.out.find("1 value given: right.\n"), std::string::npos);
        const std::string lines = std::to_string(1 + std::count(sheet.begin(), sheet.end(), '\n'));
        runresult over = check(sheet + "\n", workedexample);
        EXPECT_EQ(over.status, 2);
        EXPECT_EQ(over.err,
                  "destrace: sheet.txt, line " + lines + ": the worksheet is longer than 1 MiB\n");
    }
    runresult cr = check("L0 = cc00ccff\rR0 = f0aaf0aa\r", workedexample);
    EXPECT_EQ(cr.status, 0);
    EXPECT_NE(cr.out.find("Tables: the standard's.\nIts lines end in CR alone (old Mac line ends): "
                          "each CR is read as a line end.\n\n2 values given: all right.\n"),
              std::string::npos)
        << cr.out;
}

// The heading within 80 columns: a path shown whole where the line has room, on a line
// of its own when the heading is longer; the summary of a late first error wrapped.
TEST(Check, LinesWithin80Columns)
{
    tempdir dir;
    copytables(dir.path);
    const std::string folder = dir.path + "/a folder with a rather long name for the sheets";
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    const std::string path = folder + "/sheet.txt";
    writefile(path, "L0 = cc00ccff\n");
    runresult r =
        runcommand({bindir() + "/destrace", "--check", path, workedexample[0], workedexample[1]},
                   "", dir.path);
    EXPECT_EQ(r.status, 0);
    const std::string shown = path.size() <= 70 ? path : "..." + path.substr(path.size() - 67);
    EXPECT_EQ(r.out.rfind("Worksheet " + shown +
                              ":\nencrypting 0123456789abcdef under "
                              "133457799bbcdff1.\n",
                          0),
              0u)
        << r.out;
    // A name of more than 40 characters, shown whole.
    const std::string name = "sheet-of-a-student-with-a-rather-long-name-2024.txt";
    writefile(dir.path + "/" + name, "L0 = cc00ccff\n");
    runresult whole = runcommand({bindir() + "/destrace", "--check", name, "--rounds", "3",
                                  workedexample[0], workedexample[1]},
                                 "", dir.path);
    EXPECT_EQ(whole.out.rfind("Worksheet " + name + ":\nencrypting", 0), 0u) << whole.out;

    // Every value right but one near the end: the summary of 85 characters, wrapped.
    referencedes ref(block, key, false);
    std::string sheet;
    int line = 0, wrongline = 0;
    for (const named &v : allvalues(ref, false, 16)) {
        line++;
        wrongline = v.name == "S8(R15,K16)" ? line : wrongline;
        sheet += v.name + " = " +
                 written(v.name == "S8(R15,K16)" ? (v.value + 1) % 16 : v.value, v.bits, true) +
                 "\n";
    }
    runresult late = check(sheet, workedexample);
    EXPECT_EQ(late.status, 3);
    EXPECT_NE(late.out.find("\n278 values given: 277 right, 1 wrong; the first wrong one is "
                            "S8(R15,K16) on line\n" +
                            std::to_string(wrongline) + ".\n"),
              std::string::npos)
        << late.out.substr(0, 400);
}

// "-" reads the worksheet from standard input.
TEST(Check, AWorksheetFromStandardInput)
{
    runresult r =
        runcommand({bindir() + "/destrace", "--check", "-", workedexample[0], workedexample[1]},
                   "L0 cc00ccff\nR1 ef4a6544\n", bindir());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Worksheet -: encrypting"), std::string::npos);
    EXPECT_NE(r.out.find("\n2 values given: all right.\n"), std::string::npos);
}

}  // namespace
