// destrace at a terminal: the quiz, and the dialogue's trace through the user's pager.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ptyprogram.h"
#include "referencedes.h"

namespace {

using namespace owndes;  // the test DES's mistakes

const std::string block = "0123456789abcdef", key = "133457799bbcdff1";

// A value as the terminal echoes what is typed.
std::string hex(uint64_t v, int digits)
{
    char text[20];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(v));
    return text;
}

// A right answer, a wrong one with its diagnosis and a hint, the right value after a
// second wrong try, a skip, and Ctrl-D with the summary and the review of the values
// missed; the terminal's modes as they were.
TEST(Quiz, AsksChecksDiagnosesAndSums)
{
    referencedes right(0x0123456789abcdefULL, 0x133457799bbcdff1ULL, false),
        slipped(0x0123456789abcdefULL, 0x133457799bbcdff1ULL, false, 16, shiftmore);
    ptyoptions o;
    o.args = {"--quiz", "--round", "1", block, key};
    ptyprogram p("destrace", o);
    ASSERT_TRUE(p.readuntil("C1 = ")) << p.out;
    EXPECT_NE(p.out.find("Next, 1 of 16: C1, 28 bits, made from\r\n"
                         "C0         f0ccaaf  1111000 0110011 0010101 0101111\r\n"
                         "  shifted left 1 place\r\n"),
              std::string::npos)
        << p.out;
    p.type(hex(right.c[1], 7) + "\r");
    ASSERT_TRUE(p.readuntil("  Right.\r\n")) << p.out;

    ASSERT_TRUE(p.readuntil("D1 = ")) << p.out;
    p.type(hex(slipped.d[1], 7) + "\r");
    ASSERT_TRUE(p.readuntil("  Try again, or type skip.\r\n")) << p.out;
    EXPECT_NE(p.out.find("  Wrong.\r\n"
                         "  16 of its 28 bits differ.\r\n"
                         "  Made from D0 (right) with 1 left shift.\r\n"
                         "  A usual mistake gives your value: one shift too many.\r\n"
                         "  Your value is the right value of D2.\r\n"
                         "  Hint: D1 is D0 rotated left by 1: bit 1 of D1 is bit 2 of D0, and "
                         "the first\r\n        bit moves to the end.\r\n"),
              std::string::npos)
        << p.out;
    EXPECT_EQ(p.out.find("aaccf1e"), std::string::npos) << "the right value shown too early";
    p.type("1111111\r");
    ASSERT_TRUE(p.readuntil("K1 = ")) << p.out;
    EXPECT_NE(p.out.find("  Wrong again; the right value:\r\n"
                         "  yours    1111111  0001000 1000100 0100010 0010001\r\n"
                         "  right    aaccf1e  1010101 0110011 0011110 0011110\r\n"),
              std::string::npos)
        << p.out;
    p.type("skip\r");
    ASSERT_TRUE(p.readuntil("E(R0) = ")) << p.out;
    EXPECT_NE(p.out.find("  Skipped; the right value:\r\n"
                         "  right    1b02effc7072  000110 110000 001011 101111 111111 000111 "
                         "000001 110010\r\n"),
              std::string::npos)
        << p.out;

    p.type("\004");  // Ctrl-D
    ASSERT_TRUE(p.ended(5000ms)) << p.out;
    EXPECT_EQ(p.status, 0);
    EXPECT_NE(p.out.find("E(R0) = \r\n\r\nQuiz over: 2 values answered, 1 right at the first "
                         "try, 0 at the second, 1\r\nskipped.\r\n"
                         "\r\nThe values missed, with their right values:\r\n"
                         "  D1         aaccf1e          wrong twice\r\n"
                         "  K1         1b02effc7072     skipped\r\n"),
              std::string::npos)
        << p.out;
    EXPECT_TRUE(p.asbefore());
}

// The S-box drill: the box in the standard's layout, a decimal entry taken, the hint
// after a miss gives the row and the column; Ctrl-C ends the quiz with its summary, as
// the signal ends a program, the terminal's modes as they were.
TEST(Quiz, DrillsTheSboxesAndEndsAtCtrlC)
{
    referencedes right(0x0123456789abcdefULL, 0x133457799bbcdff1ULL, false);
    ptyoptions o;
    o.args = {"--quiz", "sbox", block, key};
    ptyprogram p("destrace", o);
    ASSERT_TRUE(p.readuntil("S1(R0,K1) = ")) << p.out;
    EXPECT_NE(p.out.find("Next, 1 of 128: S1(R0,K1), 4 bits, made from\r\n"
                         "E(R0)+K1   6117ba866527  011000 010001 011110 111010 100001 100110 "
                         "010100 100111\r\n"
                         "  its input, bits 1 to 6: 011000\r\n"
                         "  S1:       0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15\r\n"
                         "  row 0    14  4 13  1  2 15 11  8  3 10  6 12  5  9  0  7\r\n"),
              std::string::npos)
        << p.out;
    p.type("12\r");
    ASSERT_TRUE(p.readuntil("  Try again, or type skip.\r\n")) << p.out;
    EXPECT_NE(p.out.find("  Hint: S1's input is 011000: the row is bits 1 and 6, 00 = 0; the "
                         "column bits 2\r\n        to 5, 1100 = 12.\r\n"),
              std::string::npos)
        << p.out;
    p.type(std::to_string(right.entry[1][0]) + "\r");
    ASSERT_TRUE(p.readuntil("S2(R0,K1) = ")) << p.out;
    p.type("\003");  // Ctrl-C
    ASSERT_TRUE(p.ended(5000ms)) << p.out;
    EXPECT_EQ(p.status, 130);
    EXPECT_NE(p.out.find("(Ended by Ctrl-C.)\r\n\r\nQuiz over: 1 value answered, 0 right at the "
                         "first try, 1 at the second.\r\n"),
              std::string::npos)
        << p.out;
    EXPECT_TRUE(p.asbefore());
}

// Lines pasted after q are read and dropped with it: none is left for the shell.
TEST(Quiz, DropsThePasteAfterQ)
{
    ptyoptions o;
    o.args = {"--quiz", "--keys", block, key};
    ptyprogram p("destrace", o);
    ASSERT_TRUE(p.readuntil("C0 = ")) << p.out;
    p.type("q\rls\recho pasted\r");
    ASSERT_TRUE(p.ended(5000ms)) << p.out;
    EXPECT_EQ(p.status, 0);
    int waiting = -1;
    ASSERT_EQ(ioctl(p.slave, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0) << "left for the shell";
    EXPECT_TRUE(p.asbefore());
}

// Without block and key: chosen at random, and said so; q ends it.
TEST(Quiz, ChoosesBlockAndKeyAtRandom)
{
    std::string plaintexts[2];
    for (std::string &plaintext : plaintexts) {
        ptyoptions o;
        o.args = {"--quiz", "--keys"};
        ptyprogram p("destrace", o);
        ASSERT_TRUE(p.readuntil("C0 = ")) << p.out;
        EXPECT_NE(p.out.find("(Block and key chosen at random; destrace --quiz BLOCK KEY "
                             "chooses them.)\r\n"),
                  std::string::npos);
        size_t at = p.out.find("Plaintext  ");
        ASSERT_NE(at, std::string::npos);
        plaintext = p.out.substr(at + 11, 16);
        p.type("q\r");
        ASSERT_TRUE(p.ended(5000ms));
        EXPECT_EQ(p.status, 0);
        EXPECT_NE(p.out.find("Quiz over: 0 values answered"), std::string::npos);
        EXPECT_TRUE(p.asbefore());
    }
    EXPECT_NE(plaintexts[0], plaintexts[1]);
}

// The environment variables a test sets, put back when it ends.
struct environment {
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<std::string> unset;
    void set(const std::string &name, const std::string &value)
    {
        const char *old = std::getenv(name.c_str());
        if (old != nullptr)
            saved.emplace_back(name, old);
        else
            unset.push_back(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~environment()
    {
        for (const auto &s : saved)
            setenv(s.first.c_str(), s.second.c_str(), 1);
        for (const std::string &name : unset)
            unsetenv(name.c_str());
    }
};

// The dialogue in a terminal up to the closing wait, Enter taking the pre-filled e.
void dialogue(ptyprogram &p)
{
    ASSERT_TRUE(p.readuntil("Text hex: \r\n0000000000000000\r")) << p.out;
    p.type(block + "\r");
    ASSERT_TRUE(p.readuntil("Key hex: \r\n0000000000000000\r")) << p.out;
    p.type(key + "\r");
    ASSERT_TRUE(p.readuntil("Direction: \r\ne\r")) << p.out;
    p.type("\r");
    ASSERT_TRUE(p.readuntil("Press ENTER\r\n", 10000ms)) << p.out;
    ASSERT_TRUE(p.waitingforkey());
    p.type("x");
    ASSERT_TRUE(p.ended(5000ms));
    EXPECT_EQ(p.status, 0);
}

// The trace that `destrace BLOCK KEY` prints.
std::string trace() { return runcommand({bindir() + "/destrace", block, key}, "", bindir()).out; }

// At a terminal the dialogue's trace goes to $PAGER, which gets it whole.
TEST(Pager, TheDialoguesTraceGoesToThePager)
{
    tempdir dir;
    std::string recorded = dir.path + "/recorded";
    environment env;
    env.set("PAGER", "cat > " + recorded);
    ptyprogram p("destrace");
    dialogue(p);
    EXPECT_EQ(readfile(recorded), trace());
    EXPECT_EQ(p.out.find("Key schedule"), std::string::npos) << "the trace on the terminal too";
    EXPECT_NE(p.out.find("Direction: \r\ne\r\r\n\r\n\r\nPress ENTER"), std::string::npos) << p.out;
}

// A pager left early does not end the program; a pager that cannot be started (not in
// $PATH, and no less there either) leaves the trace on the terminal.
TEST(Pager, APagerLeftEarlyOrMissing)
{
    {
        tempdir dir;
        environment env;
        env.set("PAGER", "head -c 100 > " + dir.path + "/start");
        ptyprogram p("destrace");
        dialogue(p);
        EXPECT_EQ(readfile(dir.path + "/start"), trace().substr(0, 100));
    }
    // A pager not found, or one the command interpreter cannot start (status 127).
    for (const std::string pager : {"no-such-pager", "/bin/sh -c 'exit 127'"}) {
        tempdir dir;
        environment env;
        env.set("PAGER", pager);
        env.set("PATH", dir.path);
        ptyprogram p("destrace");
        dialogue(p);
        std::string shown;
        for (char c : trace())
            shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_NE(p.out.find(shown), std::string::npos) << pager << "\n" << p.out;
    }
}

// With standard output not a terminal, no pager: the trace goes where the output goes.
TEST(Pager, NotWhenTheOutputIsNoTerminal)
{
    tempdir dir;
    environment env;
    env.set("PAGER", "cat > " + dir.path + "/recorded");
    runresult r = runprogram("destrace", block + "\n" + key + "\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(trace()), std::string::npos);
    EXPECT_FALSE(std::ifstream(dir.path + "/recorded").good());
}

// A check at a terminal goes through the pager, as the trace does.
TEST(Pager, TheCheckGoesThroughThePager)
{
    tempdir dir;
    copytables(dir.path);
    writefile(dir.path + "/sheet.txt", "L0 = cc00ccff\nR0 = f0aaf0ab\n");
    std::string recorded = dir.path + "/recorded";
    environment env;
    env.set("PAGER", "cat > " + recorded);
    ptyoptions o;
    o.dir = dir.path;
    o.args = {"--check", "sheet.txt", block, key};
    ptyprogram p("destrace", o);
    ASSERT_TRUE(p.ended(5000ms)) << p.out;
    EXPECT_EQ(p.status, 3);
    runresult piped =
        runcommand({bindir() + "/destrace", "--check", "sheet.txt", block, key}, "", dir.path);
    EXPECT_EQ(readfile(recorded), piped.out);
    EXPECT_EQ(p.out.find("Worksheet"), std::string::npos) << p.out;
}

// Standard input that cannot be read ends the quiz with a message and status 1.
TEST(Quiz, InputThatCannotBeRead)
{
    int directory = open("/", O_RDONLY);
    ASSERT_GE(directory, 0);
    runresult r =
        runcommand({bindir() + "/destrace", "--quiz", block, key}, "", bindir(), "", directory);
    close(directory);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "destrace: the input could not be read\n");
    EXPECT_NE(r.out.find("Quiz over: 0 values answered"), std::string::npos);
}

// Every value of a round in DES's order, the S-box output box by box; answered right
// through a pipe, each at the first try.
TEST(Quiz, AsksForEveryValueInOrder)
{
    referencedes ref(0x0123456789abcdefULL, 0x133457799bbcdff1ULL, true);
    // Round 2 of decrypting uses K15: C15, D15 and K15, then round 2's values.
    std::vector<std::pair<std::string, std::string>> asked = {{"C15", hex(ref.c[15], 7)},
                                                              {"D15", hex(ref.d[15], 7)},
                                                              {"K15", hex(ref.k[15], 12)},
                                                              {"E(R1)", hex(ref.e[2], 12)},
                                                              {"E(R1)+K15", hex(ref.x[2], 12)}};
    for (int b = 0; b < 8; b++)
        asked.emplace_back("S" + std::to_string(b + 1) + "(R1,K15)",
                           hex(ref.s[2] >> (28 - 4 * b) & 15, 1));
    asked.insert(
        asked.end(),
        {{"f(R1,K15)", hex(ref.f[2], 8)}, {"L2", hex(ref.l[2], 8)}, {"R2", hex(ref.r[2], 8)}});
    std::string answers;
    for (const auto &a : asked)
        answers += a.second + "\n";
    runresult r = runcommand({bindir() + "/destrace", "--quiz", "-d", "--round", "2", block, key},
                             answers, bindir());
    EXPECT_EQ(r.status, 0);
    size_t at = 0;
    int n = 0;
    for (const auto &a : asked) {
        at = r.out.find("\nNext, " + std::to_string(++n) + " of 16: " + a.first + ", ", at);
        ASSERT_NE(at, std::string::npos) << a.first << "\n" << r.out;
        at = r.out.find(a.first + " =   Right.\n", at);
        ASSERT_NE(at, std::string::npos) << a.first << "\n" << r.out;
    }
    EXPECT_NE(r.out.find("That was the last value.\n\nQuiz over: 16 values answered, 16 right "
                         "at the first try, 0 at the second.\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
