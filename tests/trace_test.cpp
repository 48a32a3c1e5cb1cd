// destrace as a process: the trace against the published worked example and against an
// independent computation, the avalanche table, the key's words, the command line.
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"
#include "referencedes.h"

namespace {

using namespace owndes;  // the test DES's mistakes

std::string hex(uint64_t v, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(v));
    return text;
}

// The bits of v, n of them, in groups of `group`.
std::string grouped(uint64_t v, int n, int group)
{
    std::string s;
    for (int j = 0; j < n; j++) {
        if (j > 0 && j % group == 0)
            s += ' ';
        s += static_cast<char>('0' + ((v >> (n - 1 - j)) & 1));
    }
    return s;
}

// The trace's line for a value, as it shows one.
std::string line(const std::string &label, uint64_t v, int n, int group)
{
    std::string padded = label + std::string(11 - label.size(), ' ');
    return padded + hex(v, n / 4) + (n > 48 ? "\n " : "  ") + grouped(v, n, group) + "\n";
}

runresult destrace(const std::vector<std::string> &args, const std::string &dir = bindir())
{
    std::vector<std::string> argv = {bindir() + "/destrace"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runcommand(argv, "", dir);
}

// The worked example of DES, as textbooks publish it step by step.
TEST(Destrace, FollowsThePublishedWorkedExample)
{
    runresult r = destrace({"0123456789abcdef", "133457799bbcdff1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string expected[] = {
        "C0         f0ccaaf  1111000 0110011 0010101 0101111\n",
        "D0         556678f  0101010 1011001 1001111 0001111\n",
        "K1         1b02effc7072  000110 110000 001011 101111 111111 000111 000001 110010\n",
        "K16        cb3d8b0e17f5  110010 110011 110110 001011 000011 100001 011111 110101\n",
        "L0         cc00ccff  1100 1100 0000 0000 1100 1100 1111 1111\n",
        "R0         f0aaf0aa  1111 0000 1010 1010 1111 0000 1010 1010\n",
        "E(R0)      7a15557a1555  011110 100001 010101 010101 011110 100001 010101 010101\n",
        "E(R0)+K1   6117ba866527  011000 010001 011110 111010 100001 100110 010100 100111\n",
        "  S1  011000  row 0 (00)  column 12 (1100)  ->   5  0101\n",
        "S(R0,K1)   5c82b597  0101 1100 1000 0010 1011 0101 1001 0111\n",
        "f(R0,K1)   234aa9bb  0010 0011 0100 1010 1010 1001 1011 1011\n",
        "R1         ef4a6544  1110 1111 0100 1010 0110 0101 0100 0100\n",
        "L16        43423234  0100 0011 0100 0010 0011 0010 0011 0100\n",
        "R16        0a4cd995  0000 1010 0100 1100 1101 1001 1001 0101\n",
        std::string("Ciphertext 85e813540f0ab405\n") +
            " 1000 0101 1110 1000 0001 0011 0101 0100 0000 1111 0000 1010 1011 0100 0000 0101\n",
    };
    for (const std::string &e : expected)
        EXPECT_NE(r.out.find(e), std::string::npos) << e;
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);)
        EXPECT_LE(l.size(), 80u) << l;
}

// What the trace shows of a run, from an independent computation: the header without
// the key's words, the key schedule, IP, the rounds and the end.
std::string binary(uint64_t v, int n) { return grouped(v, n, n); }

std::string traceheader(uint64_t block, uint64_t key, bool decrypt, int rounds)
{
    std::string direction = decrypt ? "decrypting" : "encrypting";
    if (rounds < 16)
        direction +=
            ", " + std::to_string(rounds) + (rounds == 1 ? " round" : " rounds") + " (DES has 16)";
    return "DES trace: " + direction + "\n" +
           line(decrypt ? "Ciphertext" : "Plaintext", block, 64, 4) + line("Key", key, 64, 4);
}

std::string pc1part(const referencedes &ref)
{
    return "\nKey schedule: PC-1 selects C0 and D0, each round shifts them left, PC-2\n"
           "selects the round key from C and D.\n" +
           line("C0", ref.c[0], 28, 7) + line("D0", ref.d[0], 28, 7);
}

std::string keyround(const referencedes &ref, int n, bool decrypt, int rounds)
{
    static const int shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
    std::string t = "Round " + std::to_string(n) + ": " + std::to_string(shifts[n - 1]) +
                    (shifts[n - 1] == 1 ? " left shift" : " left shifts");
    if (decrypt)
        t += "; in decryption K" + std::to_string(n) + " is used by round " +
             std::to_string(rounds + 1 - n);
    std::string number = std::to_string(n);
    return t + "\n" + line("C" + number, ref.c[n], 28, 7) + line("D" + number, ref.d[n], 28, 7) +
           line("K" + number, ref.k[n], 48, 6);
}

std::string roundpart(const referencedes &ref, int i)
{
    std::string n = std::to_string(i), p = std::to_string(i - 1), k = std::to_string(ref.key[i]);
    std::string t = "\nRound " + n + " with K" + k + ": L" + n + " = R" + p + ", R" + n + " = L" +
                    p + " + f(R" + p + ",K" + k + "), where + is xor\n";
    t += line("E(R" + p + ")", ref.e[i], 48, 6) + line("K" + k, ref.k[ref.key[i]], 48, 6) +
         line("E(R" + p + ")+K" + k, ref.x[i], 48, 6);
    for (int b = 0; b < 8; b++) {
        char s[100];
        int rw = ref.row[i][b], col = ref.column[i][b];
        std::snprintf(s, sizeof s, "  S%d  %s  row %d (%s)  column %2d (%s)  ->  %2d  %s\n", b + 1,
                      binary(ref.x[i] >> (42 - 6 * b) & 63, 6).c_str(), rw, binary(rw, 2).c_str(),
                      col, binary(col, 4).c_str(), ref.entry[i][b],
                      binary(ref.s[i] >> (28 - 4 * b) & 15, 4).c_str());
        t += s;
    }
    return t + line("S(R" + p + ",K" + k + ")", ref.s[i], 32, 4) +
           line("f(R" + p + ",K" + k + ")", ref.f[i], 32, 4) + line("L" + n, ref.l[i], 32, 4) +
           line("R" + n, ref.r[i], 32, 4);
}

std::string tracebody(const referencedes &ref, bool decrypt, int rounds)
{
    std::string t = pc1part(ref);
    for (int n = 1; n <= rounds; n++)
        t += keyround(ref, n, decrypt, rounds);
    t += "\nIP: the initial permutation of the block.\n" + line("L0", ref.l[0], 32, 4) +
         line("R0", ref.r[0], 32, 4);
    for (int i = 1; i <= rounds; i++)
        t += roundpart(ref, i);
    std::string n = std::to_string(rounds);
    return t + "\nThe halves exchanged: the preoutput R" + n + " L" + n + ".\n" +
           line("R" + n + " L" + n, ref.pre, 64, 4) + "\nInverse IP: the result.\n" +
           line(decrypt ? "Plaintext" : "Ciphertext", ref.result, 64, 4);
}

// What follows the key's words ("Weak: ..." and its lines), where the key schedule begins.
std::string afterwords(const std::string &out)
{
    size_t at = out.find("\nKey schedule");
    return at == std::string::npos ? "" : out.substr(at);
}

// On random blocks and keys, both directions, 16 rounds and fewer: every value the trace
// shows (C, D, K, each round's heading with its key, E(R), E(R)+K, each S-box's input, row,
// column, entry and output, S, f, L, R, the preoutput R L, the result) is the independent
// computation's, line for line, and the result is what cipher or decipher prints.
TEST(Destrace, AgreesWithAnIndependentComputation)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 24; i++) {
        uint64_t block = random(), key = random();
        bool decrypt = i % 2 == 1;
        int rounds = i < 12 ? 16 : 1 + static_cast<int>(random() % 16);
        referencedes ref(block, key, decrypt, rounds);
        std::vector<std::string> args = {hex(block, 16), hex(key, 16)};
        if (decrypt)
            args.insert(args.begin(), "-d");
        if (rounds < 16)
            args.insert(args.end(), {"--rounds", std::to_string(rounds)});
        runresult r = destrace(args);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(traceheader(block, key, decrypt, rounds), 0), 0u) << r.out;
        EXPECT_EQ(afterwords(r.out), tracebody(ref, decrypt, rounds)) << rounds;
        if (rounds < 16)
            continue;
        runresult program = runprogram(decrypt ? "decipher" : "cipher",
                                       args[decrypt ? 1 : 0] + "\n" + hex(key, 16));
        EXPECT_EQ(digits(after(program.out, decrypt ? "DeCipher hex: " : "Cipher hex: ")),
                  hex(ref.result, 16));
    }
}

// --keys shows the key schedule alone; --round N the key schedule round that makes
// round N's key (after the C and D it shifts) and round N (after the halves it takes).
TEST(Destrace, ShowsTheKeyScheduleOrOneRound)
{
    const uint64_t block = 0x0123456789abcdefULL, key = 0x133457799bbcdff1ULL;
    for (bool decrypt : {false, true}) {
        referencedes ref(block, key, decrypt);
        std::vector<std::string> args = {"0123456789abcdef", "133457799bbcdff1"};
        if (decrypt)
            args.push_back("-d");
        std::vector<std::string> keys = args;
        keys.push_back("--keys");
        std::string schedule = pc1part(ref);
        for (int n = 1; n <= 16; n++)
            schedule += keyround(ref, n, decrypt, 16);
        runresult r = destrace(keys);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(traceheader(block, key, decrypt, 16), 0), 0u);
        EXPECT_EQ(afterwords(r.out), schedule);
        for (int n : {1, 2, 9, 16}) {
            std::vector<std::string> one = args;
            one.insert(one.begin(), {"--round", std::to_string(n)});
            int k = ref.key[n];
            std::string expected =
                k == 1 ? pc1part(ref)
                       : "\nKey schedule: C" + std::to_string(k - 1) + " and D" +
                             std::to_string(k - 1) + ", which round " + std::to_string(k) +
                             " shifts.\n" + line("C" + std::to_string(k - 1), ref.c[k - 1], 28, 7) +
                             line("D" + std::to_string(k - 1), ref.d[k - 1], 28, 7);
            expected += keyround(ref, k, decrypt, 16);
            expected += n == 1 ? "\nIP: the initial permutation of the block.\n"
                               : "\nThe halves after round " + std::to_string(n - 1) + ".\n";
            expected += line("L" + std::to_string(n - 1), ref.l[n - 1], 32, 4) +
                        line("R" + std::to_string(n - 1), ref.r[n - 1], 32, 4) + roundpart(ref, n);
            runresult o = destrace(one);
            EXPECT_EQ(o.status, 0);
            EXPECT_EQ(afterwords(o.out), expected) << n << (decrypt ? " -d" : "");
        }
    }
}

// The rows of the avalanche table: round, L R of each run, bits differing.
std::vector<int> differing(const std::string &out)
{
    std::vector<int> d;
    std::istringstream lines(out.substr(out.find("bits differing\n") + 15));
    for (std::string l; std::getline(lines, l) && !l.empty();)
        d.push_back(std::stoi(l.substr(l.rfind(' ') + 1)));
    return d;
}

// The avalanche table: its heading says what differs; row 0 holds the inputs as given,
// row IP L0 R0, rows 1 to N Ln Rn of both runs, as the independent computation has them.
TEST(Destrace, ComparesTwoRunsRoundByRound)
{
    struct comparison {
        std::vector<std::string> args;
        std::string heading;
        uint64_t block[2], key[2];
        bool decrypt;
        int rounds;
    };
    const uint64_t b = 0x0123456789abcdefULL, k = 0x133457799bbcdff1ULL;
    const comparison cases[] = {
        {{"0123456789abcdef", "133457799bbcdff1", "--vs", "0123456789abcdee"},
         "DES avalanche: encrypting two blocks under one key\n",
         {b, b ^ 1},
         {k, k},
         false,
         16},
        {{"-d", "0123456789abcdef", "133457799bbcdff1", "--vs-key", "033457799bbcdff1"},
         "DES avalanche: decrypting one block under two keys\n",
         {b, b},
         {k, k ^ (1ULL << 60)},
         true,
         16},
        {{"--rounds", "3", "0123456789abcdef", "133457799bbcdff1", "--vs", "0123456789abcdef"},
         "DES avalanche: encrypting one block under one key, 3 rounds (DES has 16)\n",
         {b, b},
         {k, k},
         false,
         3},
    };
    for (const comparison &c : cases) {
        runresult r = destrace(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(c.heading, 0), 0u) << r.out;
        referencedes x(c.block[0], c.key[0], c.decrypt, c.rounds),
            y(c.block[1], c.key[1], c.decrypt, c.rounds);
        auto row = [](const std::string &label, uint64_t u, uint64_t v) {
            char bits[8];
            std::snprintf(bits, sizeof bits, "%2d", __builtin_popcountll(u ^ v));
            return label + hex(u, 16) + "   " + hex(v, 16) + "   " + bits + "\n";
        };
        std::string table = "\nround   run A              run B              bits differing\n" +
                            row("    0   ", c.block[0], c.block[1]) +
                            row("   IP   ", x.l[0] << 32 | x.r[0], y.l[0] << 32 | y.r[0]);
        for (int n = 1; n <= c.rounds; n++) {
            char label[16];
            std::snprintf(label, sizeof label, "%5d   ", n);
            table += row(label, x.l[n] << 32 | x.r[n], y.l[n] << 32 | y.r[n]);
        }
        table += row("result  ", x.result, y.result);
        ASSERT_GE(r.out.size(), table.size());
        EXPECT_EQ(r.out.substr(r.out.size() - table.size()), table);
    }
    // One bit of the block spreads to about half of the 64 bits.
    std::vector<int> one = differing(
        destrace({"0123456789abcdef", "133457799bbcdff1", "--vs", "0123456789abcdee"}).out);
    ASSERT_EQ(one.size(), 19u);  // the blocks, IP, rounds 1 to 16, the result
    EXPECT_GE(one[18], 20);
    // A key that differs in parity bits only makes the same rounds, and the table says why;
    // not so for a key that differs in a bit the round keys use.
    runresult parity =
        destrace({"-d", "0123456789abcdef", "133457799bbcdff1", "--vs-key", "123457799bbcdff0"});
    for (int d : differing(parity.out))
        EXPECT_EQ(d, 0);
    EXPECT_NE(parity.out.find("\nNote: the keys differ only in key bits 8 and 64, which no round "
                              "key uses (the\n      parity bits): the round keys are the same, "
                              "and so are the runs.\n"),
              std::string::npos)
        << parity.out;
    EXPECT_EQ(destrace({"0123456789abcdef", "133457799bbcdff1", "--vs-key", "033457799bbcdff1"})
                  .out.find("Note:"),
              std::string::npos);
}

TEST(Destrace, SaysWhatTheKeyIs)
{
    struct keycase {
        std::string key;
        std::string words;
    };
    const keycase cases[] = {
        {"133457799bbcdff1",
         "Parity: odd in every byte, as a DES key should have it; the parity bits (the\n"
         "        last bit of each byte) are ignored.\n"
         "Weak:   not one of the 4 weak or 12 semi-weak DES keys.\n"},
        {"133457799bbcdef1",
         "Parity: even in byte 7 (a DES key has odd parity in\n"
         "        every byte); the parity bits, the last of each byte, are ignored.\n"
         "Weak:   not one of the 4 weak or 12 semi-weak DES keys.\n"},
        {"0000000000000000",
         "Parity: even in bytes 1, 2, 3, 4, 5, 6, 7 and 8 (a DES key has odd parity in\n"
         "        every byte); the parity bits, the last of each byte, are ignored.\n"
         "Weak:   a weak DES key: all sixteen round keys are the same, so\n"
         "        encrypting twice gives the block back.\n"},
        {"E001E001F101F101",
         "Parity: odd in every byte, as a DES key should have it; the parity bits (the\n"
         "        last bit of each byte) are ignored.\n"
         "Weak:   a semi-weak DES key: encrypting under it and then under 01e001e001f101f1\n"
         "        gives the block back.\n"},
        {"FEE0FEE0FEF1FEF1",
         "Parity: odd in every byte, as a DES key should have it; the parity bits (the\n"
         "        last bit of each byte) are ignored.\n"
         "Weak:   a semi-weak DES key: encrypting under it and then under e0fee0fef1fef1fe\n"
         "        gives the block back.\n"},
        {"E0FEE0FEF1FEF1FE",
         "Parity: odd in every byte, as a DES key should have it; the parity bits (the\n"
         "        last bit of each byte) are ignored.\n"
         "Weak:   a semi-weak DES key: encrypting under it and then under fee0fee0fef1fef1\n"
         "        gives the block back.\n"},
    };
    for (const keycase &c : cases) {
        runresult r = destrace({"0123456789abcdef", c.key});
        EXPECT_NE(r.out.find(c.words), std::string::npos) << c.key << "\n" << r.out.substr(0, 600);
    }
    // What the words promise: a weak key encrypts twice to the block, a semi-weak pair too.
    for (const std::vector<std::string> &keys :
         std::vector<std::vector<std::string>>{{"1f1f1f1f0e0e0e0e", "1f1f1f1f0e0e0e0e"},
                                               {"e001e001f101f101", "01e001e001f101f1"},
                                               {"fee0fee0fef1fef1", "e0fee0fef1fef1fe"}}) {
        runresult once = runprogram("cipher", "0123456789abcdef\n" + keys[0] + "\n");
        std::string c = digits(after(once.out, "Cipher hex: "));
        runresult twice = runprogram("cipher", c + "\n" + keys[1] + "\n");
        EXPECT_EQ(digits(after(twice.out, "Cipher hex: ")), "0123456789abcdef") << keys[0];
    }
}

TEST(Destrace, CommandLine)
{
    const std::string usage =
        "usage: destrace [-d] [--rounds N] [--keys | --round N] BLOCK KEY\n"
        "       destrace [-d] [--rounds N] BLOCK KEY --vs BLOCK2 | --vs-key KEY2\n"
        "       destrace --check WORKSHEET [--first] [-d] [--rounds N] BLOCK KEY\n"
        "       destrace --quiz [sbox | keys | round] [-d] [--rounds N]\n"
        "                [--keys | --round N] [BLOCK KEY]\n"
        "       destrace --worksheet | --answers [-d] [--rounds N] [--keys | --round N]\n"
        "                BLOCK KEY\n"
        "       destrace --grade FOLDER --seed S [--json] [-d] [--rounds N]\n"
        "       destrace --print-tables\n"
        "       destrace -h | --help\n"
        "BLOCK KEY can be --exercise NAME --seed S: the exercise of the student NAME.\n";
    const std::string b = "0123456789abcdef", k = "133457799bbcdff1";
    const std::string huge(100000, '1');
    struct argcase {
        std::vector<std::string> args;
        std::string message;  // what comes before the usage lines
    };
    const argcase cases[] = {
        {{"-x", b, k}, "destrace: unknown option -x\n"},
        {{b}, "destrace: missing KEY\n"},
        {{"-d"}, "destrace: missing BLOCK and KEY\n"},
        {{b, k, "extra"}, "destrace: one argument too many: extra\n"},
        {{"0123", k}, "destrace: block 0123: 4 digits, not 16\n"},
        {{b + "0", k}, "destrace: block 0123456789abcdef0: 17 digits, not 16\n"},
        {{b, "133457799bbcdfg1"},
         "destrace: key 133457799bbcdfg1: 'g' at position 15 is not a hexadecimal digit\n"},
        {{b, "133457799bbcdffx"},
         "destrace: key 133457799bbcdffx: 'x' at position 16 is not a hexadecimal digit\n"},
        {{b, "133457799bbcdff\x1b"},
         "destrace: key 133457799bbcdff?:\n  the byte 0x1b at position 16 is not a hexadecimal "
         "digit\n"},
        {{b + "xyz", k},
         "destrace: block 0123456789abcdefxyz:\n"
         "  19 characters, not 16 digits; 'x' at position 17 is not a hexadecimal digit\n"},
        {{huge, k},
         "destrace: block 11111111111111111111111111111111... (100000 characters):\n"
         "  100000 digits, not 16\n"},
        {{"-", k},
         "destrace: block -:\n  1 character, not 16 digits; '-' at position 1 is not a "
         "hexadecimal digit\n"},
        {{"--", "-d", k},
         "destrace: block -d:\n  2 characters, not 16 digits; '-' at position 1 "
         "is not a hexadecimal digit\n"},
        {{b, k, "--vs"}, "destrace: --vs needs a second block\n"},
        {{b, k, "--vs-key"}, "destrace: --vs-key needs a second key\n"},
        {{b, k, "--check"}, "destrace: --check needs a worksheet\n"},
        {{b, k, "--vs", b, "--vs-key", k}, "destrace: give one of --vs and --vs-key, once\n"},
        {{b, k, "--vs", "0123 "},
         "destrace: second block 0123 :\n  5 characters, not 16 digits; ' ' at position 5 is "
         "not a hexadecimal digit\n"},
        {{"--rounds", "17", b, k}, "destrace: --rounds 17: not a number from 1 to 16\n"},
        {{"--round", "x", b, k}, "destrace: --round x: not a number from 1 to 16\n"},
        {{"--round", "0", b, k}, "destrace: --round 0: not a number from 1 to 16\n"},
        {{"--rounds", "4", "--round", "5", b, k}, "destrace: --round 5: there are only 4 rounds\n"},
        {{"--keys", "--round", "2", b, k}, "destrace: give one of --keys and --round\n"},
        {{"--check", "w", "--quiz", b, k},
         "destrace: give only one of the tasks:\n"
         "  --check, --quiz, --worksheet, --answers, --grade, --print-tables\n"},
        {{"--quiz", b, k, "--vs", b}, "destrace: --vs and --vs-key compare traces\n"},
        {{"--check", "w", "--keys", b, k},
         "destrace: --keys and --round select a part of a trace, a quiz or a worksheet\n"},
        {{"--quiz", b}, "destrace: missing KEY\n"},
        {{"--quiz", "sbox", b}, "destrace: missing KEY\n"},
        {{"--quiz", "keys", "--round", "2"}, "destrace: give one of --quiz keys and --round\n"},
        {{"--quiz", "sbox", "--keys"}, "destrace: give one of --keys and a drill of --quiz\n"},
        {{"sbox", b, k}, "destrace: one argument too many: 133457799bbcdff1\n"},
        {{"--first", b, k}, "destrace: --first goes with --check\n"},
        {{"--json", b, k}, "destrace: --json goes with --grade\n"},
        {{"--seed", "1", b, k}, "destrace: --seed goes with --exercise or --grade\n"},
        {{"--exercise", "alice", b, k}, "destrace: give BLOCK and KEY or --exercise, not both\n"},
        {{"--exercise", "alice"},
         "destrace: --exercise needs --seed S, the seed of the exercises\n"},
        {{"--grade", "d"}, "destrace: --grade needs --seed S, the seed of the exercises\n"},
        {{"--grade", "d", "--seed", "1", b, k}, "destrace: --grade takes no BLOCK and KEY\n"},
        {{"--print-tables", b, k}, "destrace: --print-tables takes no BLOCK and KEY\n"},
        {{"--print-tables", "--exercise", "a", "--seed", "1"},
         "destrace: --exercise names one student's run: not with --grade or --print-tables\n"},
        {{"--seed", "x", "--grade", "d"}, "destrace: --seed x: not a number from 0 to 2^64 - 1\n"},
    };
    for (const argcase &c : cases) {
        runresult r = destrace(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, c.message + usage);
        EXPECT_EQ(r.out, "") << c.message;
        std::istringstream lines(r.err);
        for (std::string l; std::getline(lines, l);)
            EXPECT_LE(l.size(), 80u) << l;
    }
    // Help wherever it stands, also after an error, but not after "--".
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"-h"},
                                               {"--help"},
                                               {"-x", "--help"},
                                               {b, k, "extra", "-h"},
                                               {"--rounds", "99", "-h"}}) {
        runresult r = destrace(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_NE(r.out.find("destrace 0123456789abcdef 133457799bbcdff1"), std::string::npos);
        EXPECT_EQ(r.err, "");
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);)
            EXPECT_LE(l.size(), 80u) << l;
    }
    EXPECT_EQ(destrace({b, k, "--", "-h"}).status, 2);
    // "--" ends the options: what follows is block and key.
    EXPECT_EQ(destrace({"-d", "--", b, k}).out, destrace({"-d", b, k}).out);
    // Upper-case digits are digits.
    EXPECT_EQ(destrace({"0123456789ABCDEF", "133457799BBCDFF1"}).out, destrace({b, k}).out);
}

// With table files other than the standard's (random values within their limits), the
// trace's result is what cipher gives with the same files.
TEST(Destrace, FollowsTheTableFilesItFinds)
{
    std::mt19937 random(3);
    for (int t = 0; t < 3; t++) {
        tempdir dir;
        copytables(dir.path);
        struct section {
            const char *file;
            int count, lo, hi;
        };
        const std::vector<std::vector<section>> files = {
            {{"desinp.dat", 128, 1, 64}},
            {{"ksinpu.dat", 56, 1, 64}, {"ksinpu.dat", 48, 1, 56}},
            {{"cyfuni.dat", 48, 1, 32},
             {"cyfuni.dat", 32, 1, 32},
             {"cyfuni.dat", 512, 0, 15},
             {"cyfuni.dat", 64, 0, 1}}};
        for (const std::vector<section> &f : files) {
            std::string content;
            for (const section &s : f)
                for (int j = 0; j < s.count; j++)
                    content +=
                        std::to_string(s.lo + static_cast<int>(random() % static_cast<unsigned>(
                                                                              s.hi - s.lo + 1))) +
                        (j % 16 == 15 ? "\n" : " ");
            writefile(dir.path + "/" + f[0].file, content);
        }
        runresult r = destrace({"0123456789abcdef", "133457799bbcdff1"}, dir.path);
        ASSERT_EQ(r.status, 0) << r.out;
        std::string result = r.out.substr(r.out.find("Ciphertext ") + 11, 16);
        runresult c = runprogram("cipher", "0123456789abcdef\n133457799bbcdff1\n", dir.path);
        EXPECT_EQ(digits(after(c.out, "Cipher hex: ")), result);
    }
}

// --tables DIR: the trace of the table files in DIR, as run in DIR, the standard's or
// edited ones.
TEST(Destrace, ReadsTheTablesOfAnotherFolder)
{
    tempdir dir, elsewhere;
    copytables(dir.path);
    const std::vector<std::string> args = {"0123456789abcdef", "133457799bbcdff1"};
    for (int edited = 0; edited < 2; edited++) {
        if (edited)
            writefile(dir.path + "/cyfuni.dat",
                      "31 " + readfile(tabledir() + "/cyfuni.dat").substr(3));
        runresult here = destrace(args, dir.path);
        std::vector<std::string> there = {"--tables", dir.path};
        there.insert(there.end(), args.begin(), args.end());
        runresult away = destrace(there, elsewhere.path);
        EXPECT_EQ(here.status, 0);
        EXPECT_EQ(away.out, here.out);
        EXPECT_EQ(away.err, "");
        EXPECT_EQ(here.out.find("Tables: differ from the standard's in E") != std::string::npos,
                  edited == 1);
    }
}

// The numbers of the lines after `title` in the tables sheet, `rows` lines of them, and
// the positions (from 0) of those marked with '*'.
std::vector<int> laidout(const std::string &out, const std::string &title, int rows,
                         std::vector<int> *marked)
{
    std::vector<int> numbers;
    size_t at = out.find("\n" + title);
    if (at == std::string::npos)
        return numbers;
    std::istringstream lines(out.substr(at + 1));
    std::string text;
    std::getline(lines, text);
    for (int r = 0; r < rows && std::getline(lines, text);) {
        if (text.rfind("  row ", 0) == 0)
            text = text.substr(9);  // an S-box's row: after its label
        else if (text.find_first_not_of(" 0123456789*") != std::string::npos)
            continue;  // the S-box's column numbers
        r++;
        std::istringstream words(text);
        for (std::string w; words >> w;) {
            if (w.back() == '*') {
                marked->push_back(static_cast<int>(numbers.size()));
                w.pop_back();
            }
            numbers.push_back(std::stoi(w));
        }
    }
    return numbers;
}

// --print-tables: each table in the standard's layout (IP and inverse IP 8 rows of 8,
// PC-1 8 of 7, PC-2 8 of 6, E 8 of 6, P 8 of 4, each S-box 4 of 16), as the test's own
// tables hold them; the entries that differ from the standard's marked.
TEST(Destrace, PrintsTheTablesInTheStandardsLayout)
{
    referencetables own;
    int ipinverse[64];
    referencedes::inverted(own.ip, 64, ipinverse);
    tempdir dir;
    copytables(dir.path);
    writefile(dir.path + "/cyfuni.dat", "31 " + readfile(tabledir() + "/cyfuni.dat").substr(3));
    for (const std::string &folder : {bindir(), dir.path}) {
        runresult r = destrace({"--print-tables", "--tables", folder});
        EXPECT_EQ(r.status, 0);
        std::istringstream all(r.out);
        for (std::string l; std::getline(all, l);)
            EXPECT_LE(l.size(), 80u) << l;
        const bool edited = folder == dir.path;
        EXPECT_NE(r.out.find(edited ? "Tables: " + dir.path + ", differ in E."
                                    : "Tables: the standard's."),
                  std::string::npos);
        const struct {
            std::string title;
            const int *entries;
            int size, columns;
        } tables[] = {{"IP,", own.ip, 64, 8},   {"Inverse IP", ipinverse, 64, 8},
                      {"PC-1", own.pc1, 56, 7}, {"PC-2", own.pc2, 48, 6},
                      {"E:", own.e, 48, 6},     {"P:", own.p, 32, 4}};
        for (const auto &t : tables) {
            std::vector<int> marked;
            std::vector<int> got = laidout(r.out, t.title, t.size / t.columns, &marked);
            std::vector<int> want(t.entries, t.entries + t.size);
            if (edited && t.title == "E:")
                want[0] = 31;
            EXPECT_EQ(got, want) << t.title;
            EXPECT_EQ(marked, edited && t.title == "E:" ? std::vector<int>{0} : std::vector<int>{})
                << t.title;
        }
        for (int b = 0; b < 8; b++) {
            std::vector<int> marked;
            std::vector<int> got = laidout(r.out, "  S" + std::to_string(b + 1) + ":", 4, &marked);
            const int *s = referencedes::sbox(b);
            EXPECT_EQ(got, std::vector<int>(s, s + 64)) << b;
            EXPECT_TRUE(marked.empty());
        }
    }
}

// Without arguments: the dialogue of cipher, then the direction, the trace, the key wait.
TEST(Destrace, AsksForBlockKeyAndDirection)
{
    runresult r = runprogram("destrace", "85e813540f0ab405 133457799bbcdff1\nd\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("\n*** PROGRAM DESTRACE ***\n\n"
                          "Type block <16 hexadecimal characters [0..f] + ENTER>:\n"
                          "Text hex: \n0000000000000000\r"
                          "Text bin:   " +
                              bits("85e813540f0ab405") + "\n\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("Type direction <e to encrypt, d to decrypt + ENTER>:\n"
                         "Direction: \ne\r\nDES trace: decrypting\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("Plaintext  0123456789abcdef\n"), std::string::npos);
    ASSERT_GE(r.out.size(), 14u);
    EXPECT_EQ(r.out.substr(r.out.size() - 14), "\n\nPress ENTER\n");
}

// The direction field: d or D (a word that begins with either) decrypts; e, E, Enter on
// the pre-filled e and the end of input encrypt; anything else encrypts with a note. A
// word left on the key's line is the direction.
TEST(Destrace, TakesTheDirectionWord)
{
    const std::string keys = "0123456789abcdef\n133457799bbcdff1";
    const std::string note = "Note: that is neither e nor d; encrypting.\n";
    struct directioncase {
        std::string input;
        bool decrypt, note;
    };
    const directioncase cases[] = {
        {keys + "\nd\n", true, false},
        {keys + "\nD\n", true, false},
        {keys + "\ndecrypt\n", true, false},
        {keys + " d\n", true, false},
        {keys + "\ne\n", false, false},
        {keys + "\nE\n", false, false},
        {keys + "\n\nd\n", false, false},
        {keys + "\n", false, false},
        {keys, false, false},
        {keys + "\nx\n", false, true},
        {keys + "\n  \t \n", false, false},
    };
    for (const directioncase &c : cases) {
        runresult r = runprogram("destrace", c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(std::string("DES trace: ") +
                             (c.decrypt ? "decrypting" : "encrypting") + "\n"),
                  std::string::npos)
            << c.input;
        EXPECT_EQ(r.out.find(note) != std::string::npos, c.note) << c.input;
    }
}

}  // namespace
