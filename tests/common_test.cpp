// The shared pieces of common/, called in-process: the command line, text for the
// reports, bits, the random generator, work over threads and the table folder. Expected
// values come from the test's own computation, python3 or published values.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bits.h"
#include "checks.h"
#include "cmdline.h"
#include "parallel.h"
#include "process.h"
#include "random.h"
#include "tablefolder.h"
#include "text.h"

namespace {

// ---- The command line ----

const char usage[] = "usage: tool [options] BLOCK KEY\n";
const optionspec options[] = {
    {"--decrypt", "-d", optionflag, 0, 0, nullptr, nullptr, "decrypt"},
    {"--rounds", nullptr, optionnumber, 1, 16, "N", "a number of rounds", "rounds, 1 to 16"},
    {"--seed", nullptr, optionnumber, 0, ~0ULL, "N", "a seed", "the seed"},
    {"--texts", nullptr, optionpower, 1, 1ULL << 62, "N", "a number of texts", "texts"},
    {"--tables", nullptr, optiontext, 0, 0, "DIR", "a folder", "the folder"},
};
const char intro[] = "tool: what it does\n\nOptions:\n", outro[] = "\nThe end.\n";
const commandspec toolcommand = {"tool", usage, intro, outro, options, 5, 2};
enum { decrypt, rounds, seed, texts, tables };

// What parsecommand made of a command line (the texts copied: they point into argv).
struct parsed {
    int goon;    // 1: the program goes on; 0: it ends with `status`
    int status;  // the exit status
    std::string out, err;
    std::vector<optionvalue> values;
    std::vector<std::string> texts;  // each option's text, "" where it has none
    std::vector<std::string> operands;
};

parsed parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "tool");
    std::vector<char *> argv;
    argv.reserve(args.size());
    for (std::string &a : args)
        argv.push_back(a.data());
    parsed p;
    p.values.resize(5);
    const char *operands[2];
    int n = 0;
    p.err = captured(2, [&] {
        p.out = captured(1, [&] {
            p.goon = parsecommand(&toolcommand, static_cast<int>(argv.size()), argv.data(),
                                  p.values.data(), operands, &n, &p.status);
        });
    });
    for (int i = 0; i < n; i++)
        p.operands.emplace_back(operands[i]);
    for (optionvalue &v : p.values) {
        p.texts.emplace_back(v.text != nullptr ? v.text : "");
        v.text = nullptr;
    }
    return p;
}

// Command lines that are read: the options' values and the operands.
TEST(CommandLine, OptionsAndOperandsAreRead)
{
    const unsigned long long top = ~0ULL;
    const struct {
        std::vector<std::string> args;
        int option;  // the option to look at, or -1
        int given;
        unsigned long long number;
        std::string text;
        std::vector<std::string> operands;
    } cases[] = {
        {{}, -1, 0, 0, "", {}},
        {{"-d", "abc", "def"}, decrypt, 1, 0, "-d", {"abc", "def"}},
        {{"abc", "--decrypt", "def"}, decrypt, 1, 0, "--decrypt", {"abc", "def"}},
        {{"--rounds", "8"}, rounds, 1, 8, "", {}},
        {{"--rounds=8", "x"}, rounds, 1, 8, "", {"x"}},
        {{"--rounds", "1"}, rounds, 1, 1, "", {}},
        {{"--rounds", "016"}, rounds, 1, 16, "", {}},
        {{"--rounds", "3", "--rounds=5"}, rounds, 2, 5, "", {}},
        {{"--seed", "0"}, seed, 1, 0, "", {}},
        {{"--seed", "18446744073709551615"}, seed, 1, top, "", {}},
        {{"--seed=18446744073709551614"}, seed, 1, top - 1, "", {}},
        {{"--texts", "2^0"}, texts, 1, 1, "", {}},
        {{"--texts", "2^62"}, texts, 1, 1ULL << 62, "", {}},
        {{"--texts=4611686018427387904"}, texts, 1, 1ULL << 62, "", {}},
        {{"--texts", "1000"}, texts, 1, 1000, "", {}},
        {{"--tables", "/some folder"}, tables, 1, 0, "/some folder", {}},
        {{"--tables=a=b"}, tables, 1, 0, "a=b", {}},
        {{"--tables="}, tables, 1, 0, "", {}},
        {{"--tables", "-d"}, tables, 1, 0, "-d", {}},
        {{"--", "-d", "--rounds"}, decrypt, 0, 0, "", {"-d", "--rounds"}},
        {{"-d", "--", "-h"}, decrypt, 1, 0, "-d", {"-h"}},
        {{"-", "--"}, -1, 0, 0, "", {"-"}},
    };
    for (const auto &c : cases) {
        std::string what = ::testing::PrintToString(c.args);
        parsed p = parse(c.args);
        EXPECT_EQ(p.goon, 1) << what << ": " << p.err;
        EXPECT_EQ(p.status, 0) << what;
        EXPECT_EQ(p.out + p.err, "") << what;
        EXPECT_EQ(p.operands, c.operands) << what;
        if (c.option < 0)
            continue;
        const optionvalue &v = p.values[static_cast<size_t>(c.option)];
        EXPECT_EQ(v.given, c.given) << what;
        if (options[c.option].kind == optionnumber || options[c.option].kind == optionpower) {
            EXPECT_EQ(v.number, c.number) << what;
        } else if (c.given > 0) {
            EXPECT_EQ(p.texts[static_cast<size_t>(c.option)], c.text) << what;
        }
        for (int i = 0; i < 5; i++) {
            if (i != c.option) {
                EXPECT_EQ(p.values[static_cast<size_t>(i)].given, 0) << what << " " << i;
            }
        }
    }
}

// -h or --help anywhere before "--" asks for the help, whatever else stands there: it
// is printed, and the program ends with status 0.
TEST(CommandLine, HelpAnywhereBeforeTheEndOfOptions)
{
    const std::string help =
        std::string(intro) + captured(1, [] { printoptions(&toolcommand); }) + outro;
    const std::vector<std::string> asks[] = {
        {"-h"},
        {"--help"},
        {"a", "b", "c", "-h"},
        {"--unknown", "--help"},
        {"--rounds", "99", "-h"},
    };
    for (const auto &args : asks) {
        parsed p = parse(args);
        EXPECT_EQ(p.goon, 0) << ::testing::PrintToString(args);
        EXPECT_EQ(p.status, statusdone) << ::testing::PrintToString(args);
        EXPECT_EQ(p.out, help) << ::testing::PrintToString(args);
        EXPECT_EQ(p.err, "") << ::testing::PrintToString(args);
    }
    EXPECT_EQ(parse({"--", "-h"}).goon, 1);
    EXPECT_EQ(parse({"--", "--help"}).operands, std::vector<std::string>{"--help"});
}

// Help that cannot be written (standard output on a full disk) ends with status 1 and
// says so on standard error.
TEST(CommandLine, HelpThatCannotBeWrittenIsAFailure)
{
    std::string args[] = {"tool", "--help"};
    char *argv[] = {args[0].data(), args[1].data()};
    optionvalue values[5];
    const char *operands[2];
    int n = 0, status = -5, goon = -5;
    std::fflush(stdout);
    int saved = dup(1);
    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::string err = captured(2, [&] {
        dup2(fileno(full), 1);
        goon = parsecommand(&toolcommand, 2, argv, values, operands, &n, &status);
        dup2(saved, 1);
    });
    std::clearerr(stdout);
    close(saved);
    std::fclose(full);
    EXPECT_EQ(goon, 0);
    EXPECT_EQ(status, statustables);
    EXPECT_EQ(err, "tool: the output could not be written\n");
}

// A wrong command line: "tool: WHAT" and the usage on standard error, status 2; on two
// lines where one would pass 80 columns.
TEST(CommandLine, WrongCommandLinesAreSaidInOneForm)
{
    const std::string many(100, '9');
    const struct {
        std::vector<std::string> args;
        std::string message;  // before the usage
    } cases[] = {
        {{"--rounds", "0"}, "tool: --rounds 0: not a number from 1 to 16\n"},
        {{"--rounds=17"}, "tool: --rounds 17: not a number from 1 to 16\n"},
        {{"--rounds", "-1"}, "tool: --rounds -1: not a number from 1 to 16\n"},
        {{"--rounds", "8x"}, "tool: --rounds 8x: not a number from 1 to 16\n"},
        {{"--rounds", ""}, "tool: --rounds : not a number from 1 to 16\n"},
        {{"--rounds", "2^3"}, "tool: --rounds 2^3: not a number from 1 to 16\n"},
        {{"--rounds"}, "tool: --rounds needs a number of rounds\n"},
        {{"a", "--tables"}, "tool: --tables needs a folder\n"},
        {{"--seed", "18446744073709551616"},
         "tool: --seed 18446744073709551616: not a number from 0 to 2^64 - 1\n"},
        {{"--texts", "2^63"}, "tool: --texts 2^63: not a number from 1 to 2^62 (or 2^K)\n"},
        {{"--texts", "2^64"}, "tool: --texts 2^64: not a number from 1 to 2^62 (or 2^K)\n"},
        {{"--texts", "2^"}, "tool: --texts 2^: not a number from 1 to 2^62 (or 2^K)\n"},
        {{"--texts", "0"}, "tool: --texts 0: not a number from 1 to 2^62 (or 2^K)\n"},
        {{"--unknown"}, "tool: unknown option --unknown\n"},
        {{"--round=3"}, "tool: unknown option --round=3\n"},
        {{"-x", "--rounds", "0"}, "tool: unknown option -x\n"},
        {{"a", "b", "c"}, "tool: one argument too many: c\n"},
        {{"--decrypt=yes"}, "tool: --decrypt takes no value: --decrypt=yes\n"},
        {{"--rounds", "\033[2J\x01"}, "tool: --rounds ?[2J?: not a number from 1 to 16\n"},
        // Beyond 80 columns: the detail on a line of its own.
        {{"--rounds", many},
         "tool: --rounds 99999999999999999999999999999999... (100 characters):\n"
         "  not a number from 1 to 16\n"},
    };
    for (const auto &c : cases) {
        std::string what = ::testing::PrintToString(c.args);
        parsed p = parse(c.args);
        EXPECT_EQ(p.goon, 0) << what;
        EXPECT_EQ(p.status, statuscommand) << what;
        EXPECT_EQ(p.out, "") << what;
        EXPECT_EQ(p.err, c.message + usage) << what;
        fits80(p.err, what);
    }
}

// The first line of an error of exactly 80 columns stays one line; of 81, it is two.
TEST(CommandLine, TheTwoLineFormBeginsBeyond80Columns)
{
    // "tool: " + what + ": " + detail: 6 + 40 + 2 + 32 = 80.
    const std::string what(40, 'w');
    for (size_t detail : {31, 32, 33, 60}) {
        std::string d(detail, 'd');
        std::string err = captured(2, [&] {
            EXPECT_EQ(commanderror(&toolcommand, what.c_str(), d.c_str()), statuscommand);
        });
        if (6 + 40 + 2 + detail <= 80)
            EXPECT_EQ(err, "tool: " + what + ": " + d + "\n" + usage) << detail;
        else
            EXPECT_EQ(err, "tool: " + what + ":\n  " + d + "\n" + usage) << detail;
    }
    EXPECT_EQ(captured(2, [&] { commanderror(&toolcommand, "no detail", ""); }),
              std::string("tool: no detail\n") + usage);
}

// The help's options: each name with its argument, the help lines in one column after
// the longest name that fits 24 columns, a longer name's help on the next line, within
// 80 columns.
TEST(CommandLine, OptionsAreListedInColumnsWithin80)
{
    const optionspec listed[] = {
        {"--decrypt", "-d", optionflag, 0, 0, nullptr, nullptr, "decrypt instead of encrypt"},
        {"--rounds", nullptr, optionnumber, 1, 16, "N", "rounds", "the rounds\nsecond line"},
        {"--a-very-long-option-name", nullptr, optiontext, 0, 0, "VALUE", "a value",
         "its help goes under the others"},
    };
    const commandspec c = {"tool", usage, intro, outro, listed, 3, 0};
    std::string out = captured(1, [&] { printoptions(&c); });
    // "-d, --decrypt" is the longest name that fits: its help begins at column 2 + 13 + 2.
    EXPECT_EQ(out, "  -d, --decrypt  decrypt instead of encrypt\n"
                   "  --rounds N     the rounds\n"
                   "                 second line\n"
                   "  --a-very-long-option-name VALUE\n"
                   "                 its help goes under the others\n");
    fits80(out, "printoptions");
}

// readnumber alone: the whole text, decimal, within the range; 2^K where asked for.
TEST(CommandLine, NumbersWithinTheirRange)
{
    const unsigned long long top = ~0ULL;
    const struct {
        const char *text;
        unsigned long long lo, hi;
        int powers, read;
        unsigned long long value;
    } cases[] = {
        {"0", 0, top, 0, 1, 0},
        {"18446744073709551615", 0, top, 0, 1, top},
        {"18446744073709551616", 0, top, 0, 0, 0},
        {"99999999999999999999", 0, top, 0, 0, 0},
        {"2^63", 0, top, 1, 1, 1ULL << 63},
        {"2^63", 0, top, 0, 0, 0},
        {"2^63", 0, (1ULL << 63) - 1, 1, 0, 0},
        {"2^64", 0, top, 1, 0, 0},
        {"2^-1", 0, top, 1, 0, 0},
        {"2^ 3", 0, top, 1, 0, 0},
        {" 5", 0, top, 0, 0, 0},
        {"5 ", 0, top, 0, 0, 0},
        {"+5", 0, top, 0, 0, 0},
        {"", 0, top, 0, 0, 0},
        {"7", 8, 9, 0, 0, 0},
        {"10", 8, 9, 0, 0, 0},
    };
    for (const auto &c : cases) {
        unsigned long long v = 12345;
        EXPECT_EQ(readnumber(c.text, c.lo, c.hi, c.powers, &v), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// ---- Text for the reports ----

TEST(Text, ListsOfNumbers)
{
    const struct {
        std::vector<int> v;
        const char *prefix;
        std::string text;
    } cases[] = {
        {{}, "", ""},
        {{4}, "", "4"},
        {{1, 2}, "", "1 and 2"},
        {{1, 2, 3}, "S", "S1 to S3"},
        {{1, 2, 4, 5}, "", "1, 2, 4 and 5"},
        {{1, 2, 3, 5, 7, 8, 9}, "S", "S1 to S3, S5 and S7 to S9"},
        {{1, 3, 5}, "round ", "round 1, round 3 and round 5"},
    };
    for (const auto &c : cases) {
        char text[200];
        listtext(c.v.data(), static_cast<int>(c.v.size()), c.prefix, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text);
    }
    // A list longer than its room is cut, within the room.
    std::vector<int> many;
    for (int i = 0; i < 64; i += 2)
        many.push_back(i);
    char small[21];
    std::memset(small, '#', sizeof small);
    listtext(many.data(), static_cast<int>(many.size()), "", small, 20);
    EXPECT_EQ(std::string(small), std::string("0, 2, 4, 6, 8, 10, 12, 14, 16, 18").substr(0, 19));
    EXPECT_EQ(small[20], '#') << "written past the room";
}

// printwrapped against python3's textwrap (the label as the first line's indent, the
// hang as the others'), and at exactly 80 and 81 columns.
TEST(Text, WrappedAt80Columns)
{
    auto wrapped = [](const char *label, int hang, const std::string &text) {
        return captured(1, [&] { printwrapped(label, hang, text.c_str()); });
    };
    const std::string x40(40, 'x'), y36(36, 'y'), y37(37, 'y');
    EXPECT_EQ(wrapped("L: ", 2, x40 + " " + y36), "L: " + x40 + " " + y36 + "\n");
    EXPECT_EQ(wrapped("L: ", 2, x40 + " " + y37), "L: " + x40 + "\n  " + y37 + "\n");
    EXPECT_EQ(wrapped("L: ", 4, "  two   blanks  "), "L: two blanks\n");
    EXPECT_EQ(wrapped("L: ", 4, ""), "L: \n");
    // A hang narrower than the label: the words of the later lines keep their blanks.
    const std::string z25(25, 'z');
    EXPECT_EQ(wrapped("A long label: ", 2, x40 + " " + z25 + " ab cd"),
              "A long label: " + x40 + " " + z25 + "\n  ab cd\n");
    // Columns are characters: 40 two-byte characters take 40 columns.
    std::string e40;
    for (int i = 0; i < 40; i++)
        e40 += "\xc3\xa9";
    EXPECT_EQ(wrapped("L: ", 2, e40 + " " + y36), "L: " + e40 + " " + y36 + "\n");
    EXPECT_EQ(wrapped("L: ", 2, e40 + " " + y37), "L: " + e40 + "\n  " + y37 + "\n");
    // A word longer than a line is cut where the line ends, so no line passes 80 columns.
    const std::string z90(90, 'z');
    EXPECT_EQ(wrapped("L: ", 2, "a " + z90 + " b"),
              "L: a\n  " + z90.substr(0, 78) + "\n  " + z90.substr(78) + " b\n");

    if (!tool(DES_PYTHON, "python3 (Debian package python3)"))
        return;
    splitmix r = {42};
    std::string texts = "[", ours = "[";
    for (int t = 0; t < 100; t++) {
        std::string text;
        int words = 1 + static_cast<int>(splitmixnext(&r) % 40);
        for (int w = 0; w < words; w++) {
            if (w > 0)
                text += ' ';
            text += std::string(1 + splitmixnext(&r) % 15, static_cast<char>('a' + w % 26));
        }
        int hang = static_cast<int>(splitmixnext(&r) % 12);
        std::string label = "Label" + std::string(splitmixnext(&r) % 20, '.') + " ";
        texts +=
            (t ? ", [\"" : "[\"") + label + "\", " + std::to_string(hang) + ", \"" + text + "\"]";
        std::string out = wrapped(label.c_str(), hang, text);
        out.pop_back();  // the last line break
        std::string escaped;
        for (char c : out)
            escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        ours += (t ? ", \"" : "\"") + escaped + "\"";
    }
    texts += "]";
    ours += "]";
    std::string same = jsonquery(
        "[" + texts + ", " + ours + "]",
        "(textwrap := __import__('textwrap')) and all(textwrap.fill(t, 80, initial_indent=l, "
        "subsequent_indent=' ' * h, "
        "break_long_words=False, break_on_hyphens=False) == o for (l, h, t), o in zip(j[0], j[1]))"
        " or [(textwrap.fill(t, 80, initial_indent=l, subsequent_indent=' ' * h, "
        "break_long_words=False, break_on_hyphens=False), o) for (l, h, t), o in zip(j[0], j[1])]");
    EXPECT_EQ(same.substr(0, 4), "True") << same;
}

TEST(Text, QuotedForAMessage)
{
    const std::string a40(40, 'a'), a41(41, 'a');
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"abc", "abc"},
        {"", ""},
        {a40, a40},
        {a41, std::string(32, 'a') + "... (41 characters)"},
        {std::string(100000, 'b'), std::string(32, 'b') + "... (100000 characters)"},
        {"\033[2J\t\x7f\xc3\xa9", "?[2J????"},
    };
    for (const auto &c : cases) {
        char out[80];
        quote(c.text.c_str(), out);
        EXPECT_EQ(std::string(out), c.quoted);
    }
}

// Text from outside, safe at a terminal: escape sequences, C0 and C1 controls (raw and
// in UTF-8) and bytes that are no UTF-8 as '?', valid UTF-8 kept; cut within its room.
TEST(Text, SafeAtATerminal)
{
    const struct {
        std::string text, safe;
        size_t size;
    } cases[] = {
        {"plain text", "plain text", 100},
        {"\033[31mred\033[0m", "?[31mred?[0m", 100},
        {"\033]0;title\007", "?]0;title?", 100},
        {"tab\there\r\n", "tab?here??", 100},
        {"del\x7f", "del?", 100},
        {"c1 raw \x9b"
         "2J",
         "c1 raw ?2J", 100},
        {"c1 utf8 \xc2\x9b"
         "2J \xc2\x85",
         "c1 utf8 ??2J ??", 100},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x94\x91 \xc2\xa0.",
         "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x94\x91 \xc2\xa0.", 100},
        {"\xff\xfe", "??", 100},
        {"overlong \xc0\xaf \xe0\x80\xaf", "overlong ?? ???", 100},
        {"surrogate \xed\xa0\x80", "surrogate ???", 100},
        {"beyond \xf4\x90\x80\x80", "beyond ????", 100},
        {"cut \xe6\x97", "cut ??", 100},
        {"continuation \x80\xbf", "continuation ??", 100},
        {"abcdef", "abc", 4},
        {"ab\xe6\x97\xa5", "ab?", 4},
        {"ab\xe6\x97\xa5", "ab\xe6\x97\xa5", 6},
        {"x", "", 1},
    };
    for (const auto &c : cases) {
        std::vector<char> out(c.size + 1, '#');
        safetext(c.text.c_str(), out.data(), c.size);
        EXPECT_EQ(std::string(out.data()), c.safe) << c.text;
        EXPECT_EQ(out[c.size], '#') << c.text << ": written past the room";
    }
}

// The bytes of s as hexadecimal digits.
std::string hexbytes(const std::string &s)
{
    std::string h;
    char two[3];
    for (char c : s) {
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
        h += two;
    }
    return h;
}

// Whether s is valid UTF-8 (no surrogates, nothing beyond U+10FFFF, no overlong form),
// by the test's own reading.
bool validutf8(const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<size_t>(n) > s.size())
            return false;
        uint32_t cp = n == 1 ? b : b & (0x7f >> n);
        for (int k = 1; k < n; k++) {
            unsigned char c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (c & 0x3f);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

// jsonstring, read back by python3's json module: valid UTF-8 comes back as it was;
// any bytes at all give valid JSON whose text is valid UTF-8.
TEST(Text, JsonStringsReadBackByPython)
{
    std::vector<std::string> texts = {
        "",
        "plain",
        "quote \" backslash \\ slash /",
        "controls \x01\x1f\t\n\r\x7f",
        "c1 \xc2\x80\xc2\x9f and nbsp \xc2\xa0",
        "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x94\x91 \xef\xbf\xbf \xf4\x8f\xbf\xbf",
        "\xe2\x80\xa8 line separator",
        "invalid \xff \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe6\x97",
    };
    splitmix r = {7};
    for (int t = 0; t < 300; t++) {
        std::string s(splitmixnext(&r) % 24, ' ');
        for (char &c : s) {
            uint64_t v = splitmixnext(&r);
            // Bytes of every kind, with runs of UTF-8 lead and continuation bytes.
            c = static_cast<char>(v % 3 == 0 ? 0x80 + (v >> 8) % 0x80 : 1 + (v >> 8) % 255);
        }
        texts.push_back(s);
    }
    std::string json = captured(1, [&] {
        std::fputs("[", stdout);
        for (size_t i = 0; i < texts.size(); i++) {
            std::fputs(i ? ", " : "", stdout);
            jsonstring(stdout, texts[i].c_str());
        }
        std::fputs("]", stdout);
    });
    EXPECT_TRUE(validutf8(json)) << "the JSON text is no valid UTF-8";
    // Each string as UTF-8 in hexadecimal (python3 refuses to encode a lone surrogate).
    std::string back = jsonquery(json, "'\\n'.join(s.encode('utf-8').hex() for s in j)");
    std::vector<std::string> read;
    size_t at = 0;
    for (size_t next; (next = back.find('\n', at)) != std::string::npos; at = next + 1)
        read.push_back(back.substr(at, next - at));
    read.push_back(back.substr(at));
    ASSERT_EQ(read.size(), texts.size()) << back;
    int valid = 0;
    for (size_t i = 0; i < texts.size(); i++) {
        if (validutf8(texts[i])) {
            valid++;
            EXPECT_EQ(read[i], hexbytes(texts[i])) << i;
        } else {
            EXPECT_NE(read[i].find("efbfbd"), std::string::npos) << i << ": no U+FFFD";
        }
    }
    EXPECT_GT(valid, 5) << "too few valid texts to show the round trip";
}

TEST(Text, NumbersGroupedByThousands)
{
    const struct {
        unsigned long long n;
        std::string text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {65536, "65,536"},
                 {16777216, "16,777,216"},
                 {~0ULL, "18,446,744,073,709,551,615"}};
    for (const auto &c : cases) {
        char text[40];
        grouped(c.n, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text);
    }
    char small[6] = "#####";
    grouped(16777216, small, 5);
    EXPECT_EQ(std::string(small), "16,7");
}

// ---- Bits ----

TEST(Bits, VectorsNumbersAndDigits)
{
    splitmix r = {1};
    for (int t = 0; t < 1000; t++) {
        uint64_t v = splitmixnext(&r);
        int n = 1 + static_cast<int>(splitmixnext(&r) % 64);
        uint64_t low = n == 64 ? v : v & ((1ULL << n) - 1);
        int elements[64];
        unpackbits(v, n, elements);
        for (int j = 0; j < n; j++)
            ASSERT_EQ(elements[j], static_cast<int>((low >> (n - 1 - j)) & 1)) << n;
        EXPECT_EQ(packbits(elements, n), low);
        // Only the low bit of each element counts.
        for (int j = 0; j < n; j++)
            elements[j] += 2 * static_cast<int>(splitmixnext(&r) % 100);
        EXPECT_EQ(packbits(elements, n), low);
        char written[17], expected[17];
        numberdigits(v, written);
        std::snprintf(expected, sizeof expected, "%016llx", static_cast<unsigned long long>(v));
        EXPECT_EQ(std::string(written), expected);
        unpackbits(v, 64, elements);
        char hex[17];
        hexdigits(elements, 64, hex);
        EXPECT_EQ(std::string(hex), expected);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(nibble(elements, i), static_cast<int>((v >> (60 - 4 * i)) & 15));
        EXPECT_EQ(popcount64(v), __builtin_popcountll(v));
        EXPECT_EQ(parity64(v), __builtin_parityll(v));
        EXPECT_EQ(parity(static_cast<unsigned>(v)), __builtin_parity(static_cast<unsigned>(v)));
    }
    char hex[9];
    int elements[32];
    unpackbits(0xdeadbeef, 32, elements);
    hexdigits(elements, 32, hex);
    EXPECT_EQ(std::string(hex), "deadbeef");
    for (int c = 0; c < 256; c++) {
        const char *hexchars = "0123456789abcdef0123456789ABCDEF";
        const char *at = c != 0 ? std::strchr(hexchars, c) : nullptr;
        int expected = at != nullptr ? static_cast<int>(at - hexchars) % 16 : -1;
        EXPECT_EQ(digitvalue(static_cast<char>(c)), expected) << c;
    }
    for (int v = 0; v < 16; v++)
        EXPECT_EQ(digitchar(v), "0123456789abcdef"[v]);
}

// ---- The random generator ----

// SplitMix64 from seed 0 gives the published first numbers, which python3 computes
// here too from the algorithm (Steele, Lea and Flood 2014; Vigna's splitmix64.c).
TEST(Random, SplitMix64GivesThePublishedNumbers)
{
    splitmix r = {0};
    uint64_t ours[5];
    for (uint64_t &v : ours)
        v = splitmixnext(&r);
    EXPECT_EQ(ours[0], 0xe220a8397b1dcdafULL);
    EXPECT_EQ(ours[1], 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(ours[2], 0x06c45d188009454fULL);
    if (!tool(DES_PYTHON, "python3 (Debian package python3)"))
        return;
    std::string python = jsonquery("[0, 1234567, 18446744073709551615]",
                                   "' '.join(f'{v:016x}' for v in __import__('itertools').chain("
                                   "*[(lambda s: [(lambda z: (lambda z: z ^ (z >> 31))("
                                   "((lambda z: (z ^ (z >> 27)) * 0x94D049BB133111EB % 2**64)("
                                   "(z ^ (z >> 30)) * 0xBF58476D1CE4E5B9 % 2**64))))("
                                   "(s + k * 0x9E3779B97F4A7C15) % 2**64) for k in range(1, 6)])"
                                   "(seed) for seed in j]))");
    std::string mine;
    for (uint64_t seed : {0ULL, 1234567ULL, ~0ULL}) {
        splitmix s = {seed};
        for (int i = 0; i < 5; i++) {
            char number[17];
            numberdigits(splitmixnext(&s), number);
            mine += (mine.empty() ? "" : " ") + std::string(number);
        }
    }
    EXPECT_EQ(mine, python);
}

// Numbered streams of one seed are unrelated: no number is drawn twice across streams,
// and two neighbouring streams differ in half their bits on average.
TEST(Random, StreamsAreUnrelated)
{
    std::set<uint64_t> seen;
    const int streams = 64, draws = 256;
    long long differing = 0;
    for (uint64_t seed : {0ULL, 1ULL}) {
        for (int s = 0; s < streams; s++) {
            splitmix a = splitmixstream(seed, static_cast<uint64_t>(s));
            splitmix b = splitmixstream(seed, static_cast<uint64_t>(s) + 1);
            for (int i = 0; i < draws; i++) {
                uint64_t x = splitmixnext(&a), y = splitmixnext(&b);
                EXPECT_TRUE(seen.insert(x).second) << seed << " " << s << " " << i;
                differing += popcount64(x ^ y);
            }
        }
    }
    double mean = static_cast<double>(differing) / (2.0 * streams * draws);
    // 32 on average; the standard error over 32768 draws is 4 / sqrt(32768) = 0.022.
    EXPECT_NEAR(mean, 32.0, 0.15);
    // The same seed and number give the same stream.
    splitmix a = splitmixstream(9, 3), b = splitmixstream(9, 3);
    EXPECT_EQ(splitmixnext(&a), splitmixnext(&b));
}

// ---- Work over threads ----

TEST(Parallel, EveryPartRunsOnce)
{
    EXPECT_GE(corecount(), 1);
    EXPECT_LE(corecount(), 64);
    for (int parts : {0, 1, 2, 7, 64}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(parts > 0 ? parts : 1));
        std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> zeroonthecaller{false};
        parallel(parts, [&](int part) {
            runs[static_cast<size_t>(part)]++;
            if (part == 0)
                zeroonthecaller = std::this_thread::get_id() == caller;
        });
        for (int p = 0; p < parts; p++)
            EXPECT_EQ(runs[static_cast<size_t>(p)], 1) << parts << " parts, part " << p;
        if (parts > 0) {
            EXPECT_TRUE(zeroonthecaller) << parts;
        }
    }
}

// A part whose thread cannot be started runs on the calling thread, once.
TEST(Parallel, APartWhoseThreadCannotStartRunsOnTheCaller)
{
    const int parts = 9;
    std::vector<std::atomic<int>> runs(parts);
    std::vector<std::thread::id> ranon(parts);
    std::thread::id caller = std::this_thread::get_id();
    auto failing = [](std::vector<std::thread> &threads, const auto &work, int part) {
        if (part % 3 == 1)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        threads.emplace_back(work, part);
    };
    parallel(
        parts,
        [&](int part) {
            runs[static_cast<size_t>(part)]++;
            ranon[static_cast<size_t>(part)] = std::this_thread::get_id();
        },
        failing);
    for (int p = 0; p < parts; p++) {
        EXPECT_EQ(runs[static_cast<size_t>(p)], 1) << p;
        EXPECT_EQ(ranon[static_cast<size_t>(p)] == caller, p == 0 || p % 3 == 1) << p;
    }
}

// ---- The table folder ----

TEST(TableFolder, WholePathsAndWhyAFolderCannotBeRead)
{
    tempdir dir;
    char path[4096];
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(folderpath(nullptr, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), here);
    ASSERT_EQ(mkdir((dir.path + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(folderpath((dir.path + "/sub/../sub/.").c_str(), path, sizeof path), 1);
    char real[4096];
    ASSERT_NE(realpath((dir.path + "/sub").c_str(), real), nullptr);
    EXPECT_EQ(std::string(path), real);
    writefile(dir.path + "/file", "x");
    const struct {
        std::string dir;
        int error;
        std::string why;
    } cases[] = {{dir.path + "/file", ENOTDIR, "Not a directory"},
                 {dir.path + "/missing", ENOENT, "No such file or directory"},
                 {dir.path + "/file/below", ENOTDIR, "Not a directory"}};
    for (const auto &c : cases) {
        errno = 0;
        EXPECT_EQ(folderpath(c.dir.c_str(), path, sizeof path), 0) << c.dir;
        EXPECT_EQ(errno, c.error) << c.dir;
        std::string err = captured(2, [&] { EXPECT_EQ(folderproblem("tool", c.dir.c_str()), 1); });
        EXPECT_EQ(err, "tool: cannot read the folder " + c.dir + ": " + c.why + "\n");
    }
    // A folder's name with control bytes is shown with '?' for them.
    errno = ENOENT;
    EXPECT_EQ(captured(2, [] { folderproblem("tool", "a\033[2Jb\n"); }),
              "tool: cannot read the folder a?[2Jb?: No such file or directory\n");
}

TEST(TableFolder, WhatATableFileProblemSays)
{
    glerror cantopen = {};
    cantopen.kind = tablecantopen;
    cantopen.file = "hex.dat";
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(captured(2, [&] { EXPECT_EQ(tableproblem("tool", nullptr, &cantopen), 1); }),
              "tool: File hex.dat can't be opened\n"
              "tool reads the table files from the working directory,\n  " +
                  std::string(here) + ",\nor from the folder that --tables DIR names.\n");
    cantopen.folder = "/some/dir";
    EXPECT_EQ(captured(2, [&] { tableproblem("tool", "/some/dir", &cantopen); }),
              "tool: File /some/dir/hex.dat can't be opened\n");
    glerror damaged = {};
    damaged.kind = tabledamaged;
    damaged.folder = "dir\033]0;x\007";
    damaged.file = "desinp.dat";
    damaged.integer = 3;
    damaged.entry = 3;
    damaged.table = "IP";
    std::snprintf(damaged.why, sizeof damaged.why, "is not a decimal integer");
    EXPECT_EQ(captured(2, [&] { tableproblem("tool", "dir", &damaged); }),
              "tool: File dir?]0;x?/desinp.dat is damaged: integer 3 (entry 3 of IP) is not a "
              "decimal integer\n");
}

}  // namespace
