// destrace for a teacher, as a process: the blank worksheet and the answer key of a run
// (read back by --check as all right), an exercise per student, and a class's
// worksheets graded as text and as JSON: docs/destrace.md's example, with a folder of
// three students' sheets (one right, one with a mistake, one that cannot be read).
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "process.h"
#include "referencedes.h"

namespace {

using namespace owndes;  // the test DES's mistakes

runresult destrace(const std::vector<std::string> &args, const std::string &dir = bindir())
{
    std::vector<std::string> argv = {bindir() + "/destrace"};
    argv.insert(argv.end(), args.begin(), args.end());
    runresult r = runcommand(argv, "", dir);
    std::istringstream lines(r.out + r.err);
    for (std::string l; std::getline(lines, l);)
        EXPECT_LE(l.size(), 80u) << l;
    return r;
}

std::string hex(uint64_t v, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(v));
    return text;
}

// The values of a sheet: each line "NAME = VALUE # N bits" that is not a comment, as
// name, value and size.
struct sheetline {
    std::string name, value;
    int bits;
};
std::vector<sheetline> sheetlines(const std::string &sheet)
{
    std::vector<sheetline> lines;
    std::istringstream in(sheet);
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#')
            continue;
        size_t eq = l.find(" = "), hash = l.find("# ");
        std::string name = l.substr(0, eq), value = l.substr(eq + 3, hash - eq - 3);
        name.erase(name.find_last_not_of(' ') + 1);
        value.erase(value.find_last_not_of(' ') + 1);
        lines.push_back({name, value, std::stoi(l.substr(hash + 2))});
    }
    return lines;
}

// The values of a run in DES's order as the sheet names them, with their bits: from the
// test's own DES.
std::vector<sheetline> runvalues(const referencedes &ref, bool decrypt, int rounds)
{
    std::vector<sheetline> v = {{"C0", hex(ref.c[0], 7), 28}, {"D0", hex(ref.d[0], 7), 28}};
    for (int n = 1; n <= rounds; n++) {
        std::string s = std::to_string(n);
        v.push_back({"C" + s, hex(ref.c[n], 7), 28});
        v.push_back({"D" + s, hex(ref.d[n], 7), 28});
        v.push_back({"K" + s, hex(ref.k[n], 12), 48});
    }
    v.push_back({"L0", hex(ref.l[0], 8), 32});
    v.push_back({"R0", hex(ref.r[0], 8), 32});
    for (int i = 1; i <= rounds; i++) {
        std::string n = std::to_string(i), p = std::to_string(i - 1),
                    rk = "(R" + p + ",K" + std::to_string(ref.key[i]) + ")";
        v.push_back({"E(R" + p + ")", hex(ref.e[i], 12), 48});
        v.push_back({"E(R" + p + ")+K" + std::to_string(ref.key[i]), hex(ref.x[i], 12), 48});
        for (int b = 0; b < 8; b++)
            v.push_back(
                {"S" + std::to_string(b + 1) + rk, hex(ref.s[i] >> (28 - 4 * b) & 15, 1), 4});
        v.push_back({"f" + rk, hex(ref.f[i], 8), 32});
        v.push_back({"L" + n, hex(ref.l[i], 8), 32});
        v.push_back({"R" + n, hex(ref.r[i], 8), 32});
    }
    std::string n = std::to_string(rounds);
    v.push_back({"R" + n + " L" + n, hex(ref.pre, 16), 64});
    v.push_back({decrypt ? "Plaintext" : "Ciphertext", hex(ref.result, 16), 64});
    return v;
}

bool samelines(const std::vector<sheetline> &a, const std::vector<sheetline> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].name != b[i].name || a[i].value != b[i].value || a[i].bits != b[i].bits)
            return false;
    return true;
}

// The blank sheet names every value of the run in DES's order with its size; the answer
// key fills in the test's own DES's values and --check reads it back as all right; the
// blank sheet read back has nothing to check. Both directions, fewer rounds, a part.
TEST(Teacher, WorksheetAndAnswerKey)
{
    std::mt19937_64 random(17);
    for (int t = 0; t < 4; t++) {
        uint64_t b = random(), k = random();
        bool decrypt = t % 2 == 1;
        int rounds = t < 2 ? 16 : 1 + static_cast<int>(random() % 15);
        referencedes ref(b, k, decrypt, rounds);
        std::vector<std::string> run = {hex(b, 16), hex(k, 16), "--rounds", std::to_string(rounds)};
        if (decrypt)
            run.push_back("-d");
        std::vector<std::string> args = run;
        args.push_back("--worksheet");
        runresult blank = destrace(args);
        EXPECT_EQ(blank.status, 0);
        std::vector<sheetline> want = runvalues(ref, decrypt, rounds), empty = want;
        for (sheetline &l : empty)
            l.value = "";
        EXPECT_TRUE(samelines(sheetlines(blank.out), empty)) << blank.out;
        args.back() = "--answers";
        runresult answers = destrace(args);
        EXPECT_TRUE(samelines(sheetlines(answers.out), want)) << answers.out;

        tempdir dir;
        writefile(dir.path + "/answers.txt", answers.out);
        writefile(dir.path + "/blank.txt", blank.out);
        std::vector<std::string> check = {"--check", dir.path + "/answers.txt"};
        check.insert(check.end(), run.begin(), run.end());
        runresult all = destrace(check);
        EXPECT_EQ(all.status, 0) << all.out << all.err;
        EXPECT_NE(all.out.find(std::to_string(want.size()) + " values given: all right.\n"),
                  std::string::npos);
        check[1] = dir.path + "/blank.txt";
        runresult nothing = destrace(check);
        EXPECT_EQ(nothing.status, 2);
        EXPECT_NE(nothing.err.find("holds no values"), std::string::npos);
    }
    // A part: round 2 with the key schedule round of its key, or the key schedule.
    runresult part =
        destrace({"--answers", "--round", "2", "0123456789abcdef", "133457799bbcdff1"});
    std::vector<std::string> names;
    for (const sheetline &l : sheetlines(part.out))
        names.push_back(l.name);
    std::vector<std::string> round2 = {"C2", "D2", "K2", "E(R1)", "E(R1)+K2"};
    for (int b = 1; b <= 8; b++)
        round2.push_back("S" + std::to_string(b) + "(R1,K2)");
    round2.insert(round2.end(), {"f(R1,K2)", "L2", "R2"});
    EXPECT_EQ(names, round2);
    EXPECT_NE(part.out.find("# Check it with:\n#   destrace --check FILE 0123456789abcdef "
                            "133457799bbcdff1\n"),
              std::string::npos)
        << part.out;
    EXPECT_EQ(
        sheetlines(destrace({"--worksheet", "--keys", "0123456789abcdef", "133457799bbcdff1"}).out)
            .size(),
        2u + 3 * 16);
}

// SplitMix64 and FNV-1a as their authors give them: the exercise's block and key.
uint64_t mixed(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
void exerciseof(uint64_t seed, const std::string &name, uint64_t *block, uint64_t *key)
{
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (unsigned char c : name)
        hash = (hash ^ c) * 0x100000001B3ULL;
    const uint64_t state = mixed(seed ^ mixed(hash + 0x6A09E667F3BCC909ULL));
    *block = mixed(state + 0x9E3779B97F4A7C15ULL);
    *key = mixed(state + 2 * 0x9E3779B97F4A7C15ULL);
    for (int byte = 0; byte < 8; byte++) {
        int shift = 56 - 8 * byte;
        uint64_t high = *key >> shift & 0xFE;
        *key = (*key & ~(0xFFULL << shift)) | (high | (__builtin_popcountll(high) % 2 == 0))
                                                  << shift;
    }
}

// An exercise per student: the block and key made from the seed and the name; the
// sheet says whose it is and how to check it, and --check takes the same options.
TEST(Teacher, AnExercisePerStudent)
{
    uint64_t b, k;
    exerciseof(2024, "alice", &b, &k);
    runresult sheet = destrace({"--answers", "--exercise", "alice", "--seed", "2024", "--keys"});
    EXPECT_EQ(sheet.status, 0);
    EXPECT_NE(sheet.out.find("# DES answer key of alice (exercise, seed 2024): encrypting " +
                             hex(b, 16) + "\n#   under " + hex(k, 16) + ".\n"),
              std::string::npos)
        << sheet.out;
    EXPECT_NE(sheet.out.find("#   destrace --check FILE --exercise alice --seed 2024\n"),
              std::string::npos);
    referencedes ref(b, k, false);
    EXPECT_NE(sheet.out.find("K16         = " + hex(ref.k[16], 12) + "      # 48 bits\n"),
              std::string::npos)
        << sheet.out;
    // The trace of the exercise is that of its block and key.
    EXPECT_EQ(destrace({"--exercise", "alice", "--seed", "2024"}).out,
              destrace({hex(b, 16), hex(k, 16)}).out);

    tempdir dir;
    writefile(dir.path + "/alice.txt", sheet.out);
    runresult own =
        destrace({"--check", dir.path + "/alice.txt", "--exercise", "alice", "--seed", "2024"});
    EXPECT_EQ(own.status, 0) << own.out;
    EXPECT_EQ(own.out.rfind("Worksheet " + dir.path +
                                "/alice.txt, the exercise of alice (seed 2024):\n"
                                "encrypting " +
                                hex(b, 16) + " under " + hex(k, 16) + ".\n",
                            0),
              0u)
        << own.out;
    runresult other =
        destrace({"--check", dir.path + "/alice.txt", "--exercise", "bob", "--seed", "2024"});
    EXPECT_EQ(other.status, 3);
}

// docs/destrace.md's example: a worksheet for each of three students, the answer key of
// each, the tables as a sheet, and the class's grades. alice's sheet is right, bob took
// the round keys in reverse order, carol's cannot be read, dave's file cannot be opened.
TEST(Teacher, GradesAClass)
{
    tempdir dir;
    copytables(dir.path);
    const std::string sheets = dir.path + "/sheets";
    ASSERT_EQ(mkdir(sheets.c_str(), 0755), 0);
    const std::vector<std::string> exercise = {"--seed", "2024", "--round", "1"};
    for (const std::string student : {"alice", "bob", "carol"}) {
        std::vector<std::string> args = {"--worksheet", "--exercise", student};
        args.insert(args.end(), exercise.begin(), exercise.end());
        runresult blank = destrace(args, dir.path);
        EXPECT_EQ(blank.status, 0);
        EXPECT_NE(blank.out.find("E(R0)+K1    =                   # 48 bits\n"), std::string::npos);
    }
    runresult alice =
        destrace({"--answers", "--exercise", "alice", "--seed", "2024", "--round", "1"}, dir.path);
    writefile(sheets + "/alice.txt", alice.out);
    uint64_t b, k;
    exerciseof(2024, "bob", &b, &k);
    referencedes bob(b, k, false, 16, keysreversed);
    writefile(sheets + "/bob.txt", "K1 = " + hex(bob.k[1], 12) + "\nE(R0) = " + hex(bob.e[1], 12) +
                                       "\nE(R0)+K1 = " + hex(bob.x[1], 12) +
                                       "\nf = " + hex(bob.f[1], 8) + "\n");
    writefile(sheets + "/carol.txt", "my answers:\nK1 is 1b02effc7072\n");
    ASSERT_EQ(symlink("/nonexistent", (sheets + "/dave.txt").c_str()), 0);
    ASSERT_EQ(mkdir((sheets + "/drafts").c_str(), 0755), 0);
    writefile(sheets + "/.hidden", "not a student");

    runresult tables = destrace({"--print-tables"}, dir.path);
    EXPECT_EQ(tables.status, 0);
    EXPECT_NE(tables.out.find("Tables: the standard's."), std::string::npos);

    runresult grades = destrace({"--grade", "sheets", "--seed", "2024"}, dir.path);
    EXPECT_EQ(grades.status, 0) << grades.err;
    EXPECT_EQ(grades.out,
              "Grades of sheets: the exercises of seed 2024, encrypting, 16 rounds.\n"
              "Tables: the standard's.\n\n"
              "4 worksheets: 1 all right, 1 with a wrong value or a line not read, 2 that give\n"
              "nothing to check.\n\n"
              "student         right  unread  first wrong  its mistake\n"
              "alice           16/16       0  -\n"
              "bob               2/4       0  E(R0)+K1     the round keys in reverse order\n"
              "carol             0/0       2  -            no line could be read\n"
              "dave                -       -  -            the file cannot be opened\n\n"
              "The class's most common mistakes, at each worksheet's first wrong value:\n"
              "    1  the round keys in reverse order\n");

    runresult json = destrace({"--grade", "sheets", "--seed", "2024", "--json"}, dir.path);
    EXPECT_EQ(json.status, 0);
    ASSERT_FALSE(std::string(DES_PYTHON).empty()) << "python3 reads the JSON";
    writefile(dir.path + "/grades.json", json.out);
    runresult read = runcommand(
        {DES_PYTHON, "-c",
         "import json, sys\n"
         "g = json.load(open(sys.argv[1]))\n"
         "for s in g['students']:\n"
         "    w = s.get('first_wrong') or {}\n"
         "    print(s['student'], s['read'], s.get('right'), s.get('values'),\n"
         "          s.get('unread_lines'), w.get('value'), w.get('mistake'), s.get('problem'))\n"
         "print(g['seed'], g['tables'], [(m['mistake'], m['worksheets']) for m in "
         "g['common_mistakes']])\n",
         dir.path + "/grades.json"},
        "", dir.path);
    EXPECT_EQ(read.status, 0) << read.err << json.out;
    EXPECT_EQ(read.out, "alice True 16 16 0 None None None\n"
                        "bob True 2 4 0 E(R0)+K1 keys-reversed None\n"
                        "carol True 0 0 2 None None None\n"
                        "dave False None None None None None the file cannot be opened\n"
                        "2024 standard [('keys-reversed', 1)]\n");

    // A folder that cannot be read is the end; one that holds nothing, an empty table.
    runresult missing = destrace({"--grade", "nothing-here", "--seed", "1"}, dir.path);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("destrace: cannot read the folder nothing-here"), std::string::npos)
        << missing.err;
}

}  // namespace
