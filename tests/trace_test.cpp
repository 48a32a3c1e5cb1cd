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

namespace {

// An independent DES on 64-bit numbers, bit 1 the leftmost as the standard counts, that
// keeps every intermediate value the trace shows.
struct referencedes {
    uint64_t c0 = 0, d0 = 0, k[16] = {}, l[17] = {}, r[17] = {}, result = 0;

    static uint64_t permute(uint64_t in, int inbits, const int *table, int n)
    {
        uint64_t out = 0;
        for (int j = 0; j < n; j++)
            out = out << 1 | ((in >> (inbits - table[j])) & 1);
        return out;
    }

    referencedes(uint64_t block, uint64_t key, bool decrypt)
    {
        static const int pc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
        static const int pc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
        static const int ip[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                   62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                   57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                   61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
        static const int e[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                  12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                  22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
        static const int p[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
        static const int s[8][64] = {
            {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
             13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
             3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
            {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
             8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
             9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
            {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
             6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
             5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
            {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
             0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
             5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
            {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
             13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
             6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
            {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
             9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
             1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
            {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
             1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
             0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
            {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
             7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
             15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};
        static const int shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

        uint64_t cd = permute(key, 64, pc1, 56);
        c0 = cd >> 28;
        d0 = cd & 0xFFFFFFF;
        uint64_t c = c0, d = d0;
        for (int n = 0; n < 16; n++) {
            for (int t = 0; t < shifts[n]; t++) {
                c = ((c << 1) | (c >> 27)) & 0xFFFFFFF;
                d = ((d << 1) | (d >> 27)) & 0xFFFFFFF;
            }
            k[n] = permute(c << 28 | d, 56, pc2, 48);
        }
        uint64_t lr = permute(block, 64, ip, 64);
        l[0] = lr >> 32;
        r[0] = lr & 0xFFFFFFFF;
        for (int i = 0; i < 16; i++) {
            uint64_t x = permute(r[i], 32, e, 48) ^ k[decrypt ? 15 - i : i], sout = 0;
            for (int b = 0; b < 8; b++) {
                int six = static_cast<int>((x >> (42 - 6 * b)) & 63);
                int row = (six >> 4 & 2) | (six & 1), column = six >> 1 & 15;
                sout = sout << 4 | static_cast<uint64_t>(s[b][16 * row + column]);
            }
            l[i + 1] = r[i];
            r[i + 1] = l[i] ^ permute(sout, 32, p, 32);
        }
        static int ipinverse[64];
        for (int j = 0; j < 64; j++)
            ipinverse[ip[j] - 1] = j + 1;
        result = permute(r[16] << 32 | l[16], 64, ipinverse, 64);
    }
};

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
        "f = P(S)   234aa9bb  0010 0011 0100 1010 1010 1001 1011 1011\n",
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

// On random blocks and keys, both directions: the round keys, the halves of every round
// and the result equal an independent computation, and the result is what cipher or
// decipher prints.
TEST(Destrace, AgreesWithAnIndependentComputation)
{
    std::mt19937_64 random(11);
    for (int i = 0; i < 24; i++) {
        uint64_t block = random(), key = random();
        bool decrypt = i % 2 == 1;
        referencedes ref(block, key, decrypt);
        std::vector<std::string> args = {hex(block, 16), hex(key, 16)};
        if (decrypt)
            args.insert(args.begin(), "-d");
        runresult r = destrace(args);
        ASSERT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(line("C0", ref.c0, 28, 7)), std::string::npos);
        for (int n = 0; n < 16; n++)
            EXPECT_NE(r.out.find(line("K" + std::to_string(n + 1), ref.k[n], 48, 6)),
                      std::string::npos)
                << n;
        for (int j = 0; j <= 16; j++) {
            EXPECT_NE(r.out.find(line("L" + std::to_string(j), ref.l[j], 32, 4)), std::string::npos)
                << j;
            EXPECT_NE(r.out.find(line("R" + std::to_string(j), ref.r[j], 32, 4)), std::string::npos)
                << j;
        }
        EXPECT_NE(r.out.find(line(decrypt ? "Plaintext" : "Ciphertext", ref.result, 64, 4)),
                  std::string::npos);
        runresult program = runprogram(decrypt ? "decipher" : "cipher",
                                       args[decrypt ? 1 : 0] + "\n" + hex(key, 16));
        EXPECT_EQ(digits(after(program.out, decrypt ? "DeCipher hex: " : "Cipher hex: ")),
                  hex(ref.result, 16));
    }
}

// The rows of the avalanche table: round, L R of each run, bits differing.
std::vector<int> differing(const std::string &out)
{
    std::vector<int> d;
    std::istringstream lines(out.substr(out.find("bits differing\n") + 15));
    for (std::string l; std::getline(lines, l);)
        d.push_back(std::stoi(l.substr(l.rfind(' ') + 1)));
    return d;
}

TEST(Destrace, ComparesTwoRunsRoundByRound)
{
    const std::string block = "0123456789abcdef", key = "133457799bbcdff1";
    std::vector<int> same = differing(destrace({block, key, "--vs", block}).out);
    ASSERT_EQ(same.size(), 18u);  // rounds 0 to 16 and the result
    for (int d : same)
        EXPECT_EQ(d, 0);

    runresult r = destrace({block, key, "--vs", "0123456789abcdee"});
    EXPECT_EQ(r.status, 0);
    std::vector<int> one = differing(r.out);
    ASSERT_EQ(one.size(), 18u);
    EXPECT_EQ(one[0], 1);  // IP moves the changed bit, and changes no other
    EXPECT_GE(one[17], 20) << "the avalanche: about half of the 64 bits";
    EXPECT_NE(r.out.find("result  85e813540f0ab405   "), std::string::npos);

    // A key that differs in a parity bit only makes the same rounds.
    std::vector<int> parity =
        differing(destrace({"-d", block, key, "--vs-key", "133457799bbcdff0"}).out);
    for (int d : parity)
        EXPECT_EQ(d, 0);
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
    };
    for (const keycase &c : cases) {
        runresult r = destrace({"0123456789abcdef", c.key});
        EXPECT_NE(r.out.find(c.words), std::string::npos) << c.key << "\n" << r.out.substr(0, 600);
    }
    // What the words promise: a weak key encrypts twice to the block, a semi-weak pair too.
    for (const std::vector<std::string> &keys : std::vector<std::vector<std::string>>{
             {"1f1f1f1f0e0e0e0e", "1f1f1f1f0e0e0e0e"}, {"e001e001f101f101", "01e001e001f101f1"}}) {
        runresult once = runprogram("cipher", "0123456789abcdef\n" + keys[0] + "\n");
        std::string c = digits(after(once.out, "Cipher hex: "));
        runresult twice = runprogram("cipher", c + "\n" + keys[1] + "\n");
        EXPECT_EQ(digits(after(twice.out, "Cipher hex: ")), "0123456789abcdef") << keys[0];
    }
}

TEST(Destrace, CommandLine)
{
    const std::string usage = "usage: destrace [-d] BLOCK KEY [--vs BLOCK2 | --vs-key KEY2]\n";
    const std::string b = "0123456789abcdef", k = "133457799bbcdff1";
    struct argcase {
        std::vector<std::string> args;
        std::string message;  // the line before the usage line
    };
    const argcase cases[] = {
        {{"-x", b, k}, "destrace: unknown option -x\n"},
        {{b}, "destrace: missing KEY\n"},
        {{"-d"}, "destrace: missing BLOCK and KEY\n"},
        {{b, k, "extra"}, "destrace: one argument too many: extra\n"},
        {{"0123", k}, "destrace: block 0123: 4 digits, not 16\n"},
        {{b + "0", k}, "destrace: block 0123456789abcdef0: 17 digits, not 16\n"},
        {{b, "133457799bbcdfg1"},
         "destrace: key 133457799bbcdfg1: the character at position 15 is not a hexadecimal "
         "digit\n"},
        {{b, k, "--vs"}, "destrace: --vs needs a second block\n"},
        {{b, k, "--vs-key"}, "destrace: --vs-key needs a second key\n"},
        {{b, k, "--vs", b, "--vs-key", k}, "destrace: give one of --vs and --vs-key, once\n"},
        {{b, k, "--vs", "0123 "},
         "destrace: second block 0123 : the character at position 5 "
         "is not a hexadecimal digit\n"},
    };
    for (const argcase &c : cases) {
        runresult r = destrace(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, c.message + usage);
        EXPECT_EQ(r.out, "") << c.message;
    }
    for (const std::string help : {"-h", "--help"}) {
        runresult r = destrace({help});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("destrace 0123456789abcdef 133457799bbcdff1"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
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

}  // namespace
