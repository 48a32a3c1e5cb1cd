// desprobe as a process: the report on the standard's tables and on one folder per
// typical edit, every S-box figure and weak-key count against a computation of the
// test's own or a published value, the JSON against the text and against its layout
// (docs/desprobe.layout.json), folder names of any bytes, the progress at a terminal,
// the command line, and destrace's key words under edited tables.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "process.h"
#include "progress.h"
#include "ptyprogram.h"
#include "sboxfigures.h"
#include "weakkeycount.h"

namespace {

runresult desprobe(const std::vector<std::string> &args, const std::string &dir = bindir())
{
    std::vector<std::string> argv = {bindir() + "/desprobe"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runcommand(argv, "", dir);
}

// The report with its wrapped lines joined: every run of a line break and blanks
// becomes one blank.
std::string flat(const std::string &text)
{
    std::string s;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n') {
            while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\n'))
                i++;
            s += ' ';
        } else {
            s += text[i];
        }
    }
    return s;
}

// A JSON text as its leaves, "path.to.leaf" -> value, read by python3's json module
// from its bytes (which must be UTF-8), after checking it against desprobe's layout, a
// JSON Schema of which this reads type, properties, required, additionalProperties,
// items, minItems, maxItems, enum, oneOf, minimum, maximum and pattern.
std::map<std::string, std::string> parsejson(const std::string &json)
{
    static const char script[] =
        "import json, re, sys\n"
        "KINDS = {'object': lambda v: isinstance(v, dict), 'array': lambda v: isinstance(v, "
        "list),\n"
        "  'string': lambda v: isinstance(v, str), 'boolean': lambda v: isinstance(v, bool),\n"
        "  'null': lambda v: v is None,\n"
        "  'integer': lambda v: isinstance(v, int) and not isinstance(v, bool),\n"
        "  'number': lambda v: isinstance(v, (int, float)) and not isinstance(v, bool)}\n"
        "def check(v, s, path):\n"
        "    if 'oneOf' in s:\n"
        "        n = sum(1 for o in s['oneOf'] if not check(v, o, path))\n"
        "        return [] if n == 1 else [path + ': matches %d of oneOf' % n]\n"
        "    t = s.get('type')\n"
        "    if t is not None and not any(KINDS[k](v) for k in (t if isinstance(t, list) else "
        "[t])):\n"
        "        return [path + ': not ' + str(t)]\n"
        "    if 'enum' in s and not any(v == e and type(v) == type(e) for e in s['enum']):\n"
        "        return [path + ': ' + repr(v) + ' not in the enum']\n"
        "    errors = []\n"
        "    if isinstance(v, dict):\n"
        "        props = s.get('properties', {})\n"
        "        errors += [path + '.' + k + ': missing' for k in s.get('required', []) if k not "
        "in v]\n"
        "        for k, x in v.items():\n"
        "            extra = s.get('additionalProperties', True)\n"
        "            if k in props: errors += check(x, props[k], path + '.' + k)\n"
        "            elif extra is False: errors.append(path + '.' + k + ': not in the layout')\n"
        "            elif isinstance(extra, dict): errors += check(x, extra, path + '.' + k)\n"
        "    if isinstance(v, list):\n"
        "        if len(v) < s.get('minItems', 0) or len(v) > s.get('maxItems', len(v)):\n"
        "            errors.append(path + ': %d items' % len(v))\n"
        "        for i, x in enumerate(v): errors += check(x, s.get('items', {}), path + '.' + "
        "str(i))\n"
        "    if KINDS['number'](v) and not s.get('minimum', v) <= v <= s.get('maximum', v):\n"
        "        errors.append(path + ': out of range')\n"
        "    if isinstance(v, str) and 'pattern' in s and not re.search(s['pattern'], v):\n"
        "        errors.append(path + ': does not match ' + s['pattern'])\n"
        "    return errors\n"
        "def walk(path, v):\n"
        "    if isinstance(v, dict):\n"
        "        for k, x in v.items(): walk(path + [k], x)\n"
        "    elif isinstance(v, list):\n"
        "        for i, x in enumerate(v): walk(path + [str(i)], x)\n"
        "    else:\n"
        "        s = v if isinstance(v, str) else json.dumps(v)\n"
        "        print('.'.join(path) + '=' + s)\n"
        "value = json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
        "errors = check(value, json.load(open(sys.argv[1])), 'desprobe')\n"
        "if errors: sys.exit('\\n'.join(errors[:20]))\n"
        "sys.stdout.reconfigure(encoding='utf-8')\n"
        "walk([], value)\n";
    runresult r = runcommand(
        {DES_PYTHON, "-c", script, tabledir() + "/../docs/desprobe.layout.json"}, json, bindir());
    EXPECT_EQ(r.status, 0) << "not JSON in desprobe's layout: " << r.err << json.substr(0, 400);
    std::map<std::string, std::string> leaves;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        size_t eq = line.find('=');
        leaves[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return leaves;
}

int number(const std::map<std::string, std::string> &j, const std::string &key)
{
    auto it = j.find(key);
    EXPECT_NE(it, j.end()) << key;
    return it == j.end() ? -1 : std::stoi(it->second);
}

// ---- The test's own computations ----

// The integers of a table file in a folder.
std::vector<int> integers(const std::string &path)
{
    std::istringstream s(readfile(path));
    std::vector<int> v;
    for (int x; s >> x;)
        v.push_back(x);
    return v;
}

// An S-box as a function of 6 bits, from the integers of cyfuni.dat: the entry in the
// row of the outer bits and the column of the inner bits, through its 4-bit form.
std::vector<int> sboxfunction(const std::vector<int> &cyfuni, int box)
{
    std::vector<int> s(64);
    for (int x = 0; x < 64; x++) {
        int row = ((x >> 4) & 2) | (x & 1), column = (x >> 1) & 15;
        int at = 80 + 64 * box + 16 * row + column;
        int entry = cyfuni[static_cast<size_t>(at)];
        int form = 0;
        for (int t = 0; t < 4; t++) {
            int bit = 592 + 4 * entry + t;
            form = 2 * form + cyfuni[static_cast<size_t>(bit)];
        }
        s[static_cast<size_t>(x)] = form;
    }
    return s;
}

// What desprobe's JSON lists, as the brute force keeps it.
weakcount listed(const std::map<std::string, std::string> &j)
{
    weakcount w;
    for (int i = 0; j.count("weak_keys.weak_list." + std::to_string(i)); i++)
        w.weak.insert(std::stoull(j.at("weak_keys.weak_list." + std::to_string(i)), nullptr, 16));
    for (int i = 0; j.count("weak_keys.involution_list." + std::to_string(i)); i++)
        w.involution.insert(
            std::stoull(j.at("weak_keys.involution_list." + std::to_string(i)), nullptr, 16));
    for (int i = 0; j.count("weak_keys.pair_list." + std::to_string(i) + ".0"); i++) {
        std::string p = "weak_keys.pair_list." + std::to_string(i);
        w.pairs.insert(
            {std::stoull(j.at(p + ".0"), nullptr, 16), std::stoull(j.at(p + ".1"), nullptr, 16)});
    }
    return w;
}

// A folder with the shipped tables, one file of them edited: `edit` changes its integers.
template <typename F> void editedtables(const std::string &dir, const std::string &file, F edit)
{
    copytables(dir);
    std::vector<int> v = integers(tabledir() + "/" + file);
    edit(v);
    std::string text;
    for (size_t i = 0; i < v.size(); i++)
        text += std::to_string(v[i]) + (i % 8 == 7 ? "\n" : " ");
    writefile(dir + "/" + file, text);
}

// The text report and the JSON say the same: the S-box figures and criteria, the
// counts of weak keys, the round trips, the means with their errors, the SAC figures,
// the verdict and the exit status; every line of the text within 80 columns.
void agree(const runresult &text, const runresult &json)
{
    EXPECT_EQ(text.status, json.status);
    std::map<std::string, std::string> j = parsejson(json.out);
    std::istringstream lines(text.out);
    int boxesread = 0, meansread = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        // The line's words, the brackets of the S-box figures as blanks.
        std::string unbracketed = line;
        for (char &ch : unbracketed)
            if (ch == '(' || ch == ')')
                ch = ' ';
        std::istringstream words(unbracketed);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        auto isnumber = [](const std::string &word) {
            return !word.empty() && word.find_first_not_of("0123456789.") == std::string::npos;
        };
        // "S1  16 (16)  195 (195)  18 (18)  + + + + +"
        if (w.size() == 12 && w[0].size() == 2 && w[0][0] == 'S' && isnumber(w[1])) {
            std::string p = "sboxes." + std::to_string(w[0][1] - '1') + ".";
            const char *names[6] = {"ddt_max",   "standard.ddt_max",
                                    "ddt_zeros", "standard.ddt_zeros",
                                    "lat_max",   "standard.lat_max"};
            for (size_t k = 0; k < 6; k++)
                EXPECT_EQ(j[p + names[k]], w[k + 1]) << line;
            for (size_t k = 0; k < 5; k++)
                EXPECT_EQ(j[p + "criteria." + std::to_string(k) + ".holds"],
                          w[k + 7] == "+" ? "true" : "false")
                    << line;
            boxesread++;
        }
        // "  12  32.00 +- 0.01  32.00 +- 0.01   32.01 +- 0.09  32.01 +- 0.09": each mean
        // with its standard error, to the error's first significant digit.
        if (w.size() == 13 && w[2] == "+-" &&
            (w[0] == "result" || (isnumber(w[0]) && w[0].find('.') == std::string::npos))) {
            int r = w[0] == "result" ? 16 : std::stoi(w[0]) - 1;
            const char *keys[4] = {"block_flip.these", "block_flip.standard", "key_flip.these",
                                   "key_flip.standard"};
            for (size_t k = 0; k < 4; k++) {
                const std::string &mean = w[3 * k + 1], &error = w[3 * k + 3];
                std::string p = "samples." + std::string(keys[k]);
                double e = std::stod(j[p + "_error." + std::to_string(r)]);
                size_t dot = error.find('.');
                int places =
                    dot == std::string::npos ? 0 : static_cast<int>(error.size() - dot - 1);
                double unit = std::pow(10.0, -places);
                EXPECT_NEAR(std::stod(j[p + "." + std::to_string(r)]), std::stod(mean),
                            unit / 2 + 1e-9)
                    << line;
                EXPECT_NEAR(e, std::stod(error), unit / 2 + 1e-9) << line;
                // One significant digit: the error's first digit is in the last place.
                EXPECT_TRUE(e == 0 || (e >= unit * 0.95 && e < unit * 9.5)) << line;
                EXPECT_EQ(mean.find('.') == std::string::npos ? 0
                                                              : mean.size() - mean.find('.') - 1,
                          static_cast<size_t>(places))
                    << line;
            }
            meansread++;
        }
    }
    EXPECT_EQ(boxesread, 8);
    EXPECT_EQ(meansread, 17);
    std::string f = flat(text.out);
    EXPECT_NE(f.find(" " + j["weak_keys.weak"] + " weak key"), std::string::npos);
    EXPECT_NE(f.find(" " + j["weak_keys.involution"] + " involution key"), std::string::npos);
    EXPECT_NE(f.find(" " + j["weak_keys.semi_weak_pairs"] + " semi-weak pair"), std::string::npos);
    EXPECT_NE(f.find("Round trips: " + j["samples.round_trips"] + " of " + j["samples.count"]),
              std::string::npos);
    EXPECT_NE(f.find("an effective key of " + j["structure.effective_key_bits"] + " bit"),
              std::string::npos);
    EXPECT_NE(f.find(j["structure.inverse_ip_undoes_ip"] == "true" ? "holds inverse IP undoes IP"
                     : j.count("structure.inverse_ip_fix.entry")
                         ? "fails inverse IP does not undo IP: IP takes bit " +
                               j["structure.inverse_ip_fix.entry"] + " to position " +
                               j["structure.inverse_ip_fix.should_be"] + ", so entry " +
                               j["structure.inverse_ip_fix.entry"] + " of inverse IP should be " +
                               j["structure.inverse_ip_fix.should_be"] + "; it is " +
                               j["structure.inverse_ip_fix.is"]
                         : "fails no inverse IP can undo IP: IP repeats bit"),
              std::string::npos);
    EXPECT_NE(f.find(j["structure.cipher_affine"] == "true"
                         ? "fails the whole cipher is affine"
                         : "holds the whole cipher is not affine"),
              std::string::npos);
    char sac[200];
    std::snprintf(sac, sizeof sac, "pairs: %.3f (the standard's: %.3f)",
                  std::stod(j["samples.sac_max"]), std::stod(j["samples.sac_max_standard"]));
    EXPECT_NE(f.find(sac), std::string::npos) << sac;
    std::snprintf(sac, sizeof sac,
                  "a standard error of %.3f; a pair is marked when its distance passes four of "
                  "them (%.3f)",
                  std::stod(j["samples.sac_error"]), std::stod(j["samples.sac_threshold"]));
    EXPECT_NE(f.find(sac), std::string::npos) << sac;
    EXPECT_NE(f.find(" " + j["samples.sac_marked"] +
                     " marked (the standard's: " + j["samples.sac_marked_standard"] + ")"),
              std::string::npos);
    EXPECT_EQ(f.substr(f.find("6. Verdict ") + 11), j["verdict"] + " ");
    EXPECT_EQ(number(j, "exit_status"), text.status);
    for (int t = 0; t < 16; t++) {
        int n = number(j, "tables." + std::to_string(t) + ".differing");
        std::string name = j["tables." + std::to_string(t) + ".table"];
        std::string row = name + std::string(27 - name.size(), ' ');
        EXPECT_NE(
            text.out.find(row + (n == 0 ? "as the standard\n"
                                        : std::to_string(n) + (n == 1 ? " entry" : " entries"))),
            std::string::npos)
            << name;
    }
}

// The S-box lines of the report against the test's own figures for the folder's tables
// and the standard's.
void checksboxes(const std::map<std::string, std::string> &j, const std::string &dir)
{
    std::vector<int> mine = integers(dir + "/cyfuni.dat"),
                     standard = integers(tabledir() + "/cyfuni.dat");
    for (int b = 0; b < 8; b++) {
        ownfigures f = ownsboxfigures(sboxfunction(mine, b)),
                   s = ownsboxfigures(sboxfunction(standard, b));
        std::string p = "sboxes." + std::to_string(b) + ".";
        EXPECT_EQ(number(j, p + "ddt_max"), f.ddtmax) << b;
        EXPECT_EQ(number(j, p + "ddt_zeros"), f.zeros) << b;
        EXPECT_EQ(number(j, p + "lat_max"), f.latmax) << b;
        EXPECT_EQ(number(j, p + "standard.ddt_zeros"), s.zeros) << b;
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(j.at(p + "criteria." + std::to_string(k) + ".holds"),
                      f.criteria[k] ? "true" : "false")
                << b << " " << k;
    }
}

// ---- The tests ----

TEST(Desprobe, StandardTables)
{
    runresult r = desprobe({}), json = desprobe({"--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    agree(r, json);
    std::map<std::string, std::string> j = parsejson(json.out);
    checksboxes(j, bindir());
    // Every table as the standard, every structure point holds.
    size_t n = 0;
    for (size_t at = 0; (at = r.out.find("as the standard\n", at)) != std::string::npos; at++)
        n++;
    EXPECT_EQ(n, 16u);
    EXPECT_EQ(r.out.find("\n   fails "), std::string::npos);
    EXPECT_NE(
        flat(r.out).find("holds PC-2 picks 48 distinct bits of C and D; it leaves out 9, 18, 22, "
                         "25, 35, 38, 43 and 54"),
        std::string::npos);
    // The published figures: DDT maximum 16 for every box (Biham and Shamir), LAT
    // maxima |NS - 32| of S1 to S8 (Matsui).
    const int latmax[8] = {18, 16, 16, 16, 20, 14, 18, 16};
    for (int b = 0; b < 8; b++) {
        EXPECT_EQ(number(j, "sboxes." + std::to_string(b) + ".ddt_max"), 16);
        EXPECT_EQ(number(j, "sboxes." + std::to_string(b) + ".lat_max"), latmax[b]);
    }
    // The published weak keys and semi-weak pairs (FIPS 74, NIST SP 800-67), and no
    // involution key besides.
    EXPECT_NE(r.out.find("   Counted over the 56 key bits that reach a round key;"),
              std::string::npos);
    EXPECT_NE(r.out.find("   4 weak keys (the standard's: 4): all sixteen round keys are equal.\n"
                         "      0101010101010101 1f1f1f1f0e0e0e0e e0e0e0e0f1f1f1f1 "
                         "fefefefefefefefe\n"
                         "   0 involution keys (the standard's: 0): K1 = K16, K2 = K15, ..., K8 = "
                         "K9, the\n   round keys not all equal.\n"
                         "   6 semi-weak pairs (the standard's: 6): "),
              std::string::npos);
    weakcount w = listed(j), published;
    for (const char *pair : {"01fe01fe01fe01fe", "1fe01fe00ef10ef1", "01e001e001f101f1",
                             "1ffe1ffe0efe0efe", "011f011f010e010e", "e0fee0fef1fef1fe"}) {
        uint64_t a = std::stoull(pair, nullptr, 16);
        // The partner: the halves of each byte pair exchanged, as the published list has it.
        uint64_t b = 0;
        for (int i = 0; i < 4; i++) {
            uint64_t two = (a >> (48 - 16 * i)) & 0xFFFF;
            b = b << 16 | ((two & 0xFF) << 8 | two >> 8);
        }
        published.pairs.insert({std::min(a, b), std::max(a, b)});
    }
    EXPECT_EQ(w.pairs, published.pairs);
    EXPECT_EQ(w.involution.size(), 0u);
    // Standard DES, one plaintext bit flipped: about 3, 10, 22, 30, 32, 32 bits after
    // rounds 1 to 6, then 32; every block comes back.
    const double differing[6] = {3, 10, 22, 30, 32, 32};
    for (int round = 0; round < 16; round++)
        EXPECT_NEAR(std::stod(j["samples.block_flip.these." + std::to_string(round)]),
                    round < 6 ? differing[round] : 32, 0.6)
            << round + 1;
    EXPECT_EQ(j["samples.round_trips"], "2000");
    // Chance alone, with 2000 samples: about 0.04 for the largest of 4096 distances, and
    // the standard error of a frequency 1 / (2 sqrt(2000)).
    EXPECT_GT(std::stod(j["samples.sac_max"]), 0.02);
    EXPECT_LT(std::stod(j["samples.sac_max"]), 0.07);
    EXPECT_NEAR(std::stod(j["samples.sac_error"]), 0.5 / std::sqrt(2000.0), 0.00005);
    EXPECT_LE(number(j, "samples.sac_marked"), 1);
    // A flipped key bit: 56 of them, never a parity bit.
    for (int i = 0; i < 56; i++)
        EXPECT_EQ(number(j, "samples.key_bits_flipped." + std::to_string(i)),
                  i / 7 * 8 + i % 7 + 1);
    EXPECT_EQ(j["verdict"], "These are the standard DES tables.");
    EXPECT_EQ(j["standard"], "true");
}

// One folder per edit a student makes, each with what the report must say.
TEST(Desprobe, EditedTables)
{
    struct editcase {
        std::string name, file;
        void (*edit)(std::vector<int> &);
        int status;
        std::vector<std::string> says;  // in the report, wrapped lines joined
    };
    const editcase cases[] = {
        {"IP with entries 1 and 2 swapped",
         "desinp.dat",
         [](std::vector<int> &v) { std::swap(v[0], v[1]); },
         3,
         {"IP 2 entries differ from the standard's: entry 1 (row 1, column 1): the standard's "
          "58, this file's 50 entry 2 (row 1, column 2): the standard's 50, this file's 58",
          "fails inverse IP does not undo IP: IP takes bit 50 to position 1, so entry 50 of "
          "inverse IP should be 1; it is 2 (2 positions wrong). Decryption does not invert "
          "encryption: block",
          "6. Verdict Decryption does not invert encryption: inverse IP is not the inverse of IP: "
          "entry 50 of inverse IP should be 1; it is 2 (2 positions wrong, section 2). "}},
        {"IP entry 1 (58) made 50: no permutation, no fix of inverse IP",
         "desinp.dat",
         [](std::vector<int> &v) { v[0] = 50; },
         3,
         {"fails IP is not a permutation: it holds 50 more than once (entries 1 and 2); it never "
          "holds 58",
          "fails no inverse IP can undo IP: IP repeats bit 50 and loses bit 58, which no round "
          "sees. Decryption does not invert encryption: block",
          "6. Verdict Decryption does not invert encryption: IP is not a permutation: it repeats "
          "bit 50 and loses bit 58, so no inverse IP can undo it. "}},
        {"IP with entries 1 and 2 swapped, inverse IP to match",
         "desinp.dat",
         [](std::vector<int> &v) {
             std::swap(v[0], v[1]);
             std::swap(v[64 + 49], v[64 + 57]);
         },
         0,
         {"holds inverse IP undoes IP, so decryption inverts encryption",
          "A working cipher with tables other than the standard's (IP, inverse IP); every check "
          "of this report holds."}},
        {"PC-2 with a repeated entry",
         "ksinpu.dat",
         [](std::vector<int> &v) { v[56] = 17; },
         0,
         {"fails PC-2 picks 17 more than once (entries 1 and 2): 47 distinct bits of C and D; it "
          "leaves out 9, 14, 18, 22, 25, 35, 38, 43 and 54; the standard's PC-2 picks 14, which "
          "is dropped here",
          "6. Verdict A working cipher, but PC-2 picks bit 17 of C and D more than once, so each "
          "round key carries 47 distinct bits of them, not 48. "}},
        {"PC-1 taking a parity bit",
         "ksinpu.dat",
         [](std::vector<int> &v) { v[0] = 8; },
         0,
         {"fails PC-1 picks the parity bit 8; it never picks key bit 57",
          "fails key bits no round key uses: 16, 24, 32, 40, 48, 56, 57 and 64: an effective key "
          "of 56 bits",
          "one of the 56 that reach a round key.",
          "6. Verdict A working cipher, but PC-1 picks parity bit 8, which a DES key sets only to "
          "make its byte odd. "}},
        {"S1 rows 0..15 in order",
         "cyfuni.dat",
         [](std::vector<int> &v) {
             for (size_t i = 0; i < 64; i++)
                 v[80 + i] = static_cast<int>(i % 16);
         },
         0,
         {"fails S1 is affine: y1 = x2, y2 = x3, y3 = x4, y4 = x5",
          "S1 64 (16) 945 (195) 32 (18) + - + + -",
          "S1 fails S-4: inputs 000000 and 100000 give 0000 and 0000",
          "S1 fails S-7: input difference 000001: 32 of the 32 pairs give output difference 0000",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one sentence over three lines
          "6. Verdict A working cipher, but S1 is affine: each output bit is an XOR of input bits "
          "and a constant, the worst an S-box can be. Also, S1 fails some of the S-box design "
          "criteria (section 3). "}},
        {"all S-boxes zero: every finding in the verdict",
         "cyfuni.dat",
         [](std::vector<int> &v) {
             for (int i = 80; i < 592; i++)
                 v[static_cast<size_t>(i)] = 0;
         },
         0,
         {"S1 row 0 holds 0 more than once and never 1 to 15",
          "fails S1 to S8 are affine: y1 = 0, y2 = 0, y3 = 0, y4 = 0",
          "fails the whole cipher is affine", "S8 64 (16) 945 (219) 0 (16) - - - - -",
          "6. Verdict A working cipher, but the whole cipher is affine: Enc(a) xor Enc(b) xor "
          "Enc(c) = Enc(a xor b xor c) held on every one of 200 random triples (Enc: encryption "
          "under one key), so linear algebra solves it. Also, S1 to S8 are affine: each output "
          "bit is an XOR of input bits and a constant, the worst an S-box can be. Also, rows of "
          "S1 to S8 are not permutations of 0 to 15. Also, S1 to S8 fail some of the S-box "
          "design criteria (section 3). "}},
        {"P with a repeated entry",
         "cyfuni.dat",
         [](std::vector<int> &v) { v[48] = 7; },
         0,
         {"fails P is not a permutation: it holds 7 more than once (entries 1 and 2); it never "
          "holds 16",
          "6. Verdict A working cipher, but P is not a permutation: it repeats bit 7 and loses "
          "bit 16, so that bit of the S-box output never reaches the next round. "}},
        {"P with three pairs of entries swapped: every differing entry listed",
         "cyfuni.dat",
         [](std::vector<int> &v) {
             std::swap(v[48], v[49]);
             std::swap(v[50], v[51]);
             std::swap(v[52], v[53]);
         },
         0,
         {"P 6 entries differ from the standard's: entry 1 (row 1, column 1): the standard's 16, "
          "this file's 7 entry 2 (row 1, column 2): the standard's 7, this file's 16 entry 3 (row "
          "1, column 3): the standard's 20, this file's 21 entry 4 (row 1, column 4): the "
          "standard's 21, this file's 20 entry 5 (row 2, column 1): the standard's 29, this "
          "file's 12 entry 6 (row 2, column 2): the standard's 12, this file's 29 S1 ",
          "A working cipher with tables other than the standard's (P); every check of this "
          "report holds."}},
        {"a 4-bit form repeated",
         "cyfuni.dat",
         [](std::vector<int> &v) { v[592 + 4 * 5 + 3] = 0; },
         0,
         {"fails the 4-bit forms in cyfuni.dat are not the binary forms of 0 to 15: 4 and 5 "
          "read 0100, so they collide",
          "4-bit forms in cyfuni.dat 1 entry differs from the standard's: entry 24 (value 5, bit "
          "4): the standard's 1, this file's 0",
          "6. Verdict A working cipher, but the values 4 and 5 share 4-bit forms in cyfuni.dat, "
          "so the S-boxes lose output values. Also, S1 to S8 fail some"}},
        {"every 4-bit form in cyfuni.dat complemented: the forms named",
         "cyfuni.dat",
         [](std::vector<int> &v) {
             for (int i = 592; i < 656; i++)
                 v[static_cast<size_t>(i)] ^= 1;
         },
         0,
         {"4-bit forms in cyfuni.dat 64 entries differ from the standard's: entry 1 (value 0, "
          "bit 1): the standard's 0, this file's 1",
          "entry 64 (value 15, bit 4): the standard's 1, this file's 0 4-bit forms in hex.dat as "
          "the standard",
          "A working cipher with tables other than the standard's (4-bit forms in cyfuni.dat); "
          "every check of this report holds."}},
        {"a 4-bit form repeated in hex.dat",
         "hex.dat",
         [](std::vector<int> &v) { v[4 * 5 + 3] = 0; },
         0,
         {"fails the 4-bit forms in hex.dat are not the binary forms of 0 to 15: 4 and 5 read "
          "0100, so they collide",
          "6. Verdict A working cipher, but the 4-bit forms in hex.dat are not the binary forms "
          "of 0 to 15, so the programs read the typed digit 5 as other bits. "}},
    };
    for (const editcase &c : cases) {
        tempdir dir;
        editedtables(dir.path, c.file, c.edit);
        runresult r = desprobe({"--samples", "200", dir.path}),
                  json = desprobe({"--samples", "200", "--json", dir.path});
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
        std::string f = flat(r.out);
        // The S-box table's columns, with single blanks.
        std::string single;
        for (char ch : f)
            if (!(ch == ' ' && !single.empty() && single.back() == ' '))
                single += ch;
        for (const std::string &s : c.says)
            EXPECT_NE(single.find(s), std::string::npos) << c.name << ": " << s << "\n" << r.out;
        agree(r, json);
        checksboxes(parsejson(json.out), dir.path);
    }
}

// The witness of a broken IP is right: cipher and decipher with the same tables agree
// with it, and about a quarter of all blocks come back: those whose two exchanged bits
// agree after IP and again before inverse IP.
TEST(Desprobe, BrokenIPWitnessAndRoundTrips)
{
    tempdir dir;
    editedtables(dir.path, "desinp.dat", [](std::vector<int> &v) { std::swap(v[0], v[1]); });
    std::map<std::string, std::string> j =
        parsejson(desprobe({"--json", "--samples", "1000", dir.path}).out);
    std::string block = j["structure.round_trip_witness.block"],
                key = j["structure.round_trip_witness.key"];
    runresult c = runprogram("cipher", block + "\n" + key + "\n", dir.path);
    EXPECT_EQ(digits(after(c.out, "Cipher hex: ")), j["structure.round_trip_witness.encrypted"]);
    runresult d = runprogram(
        "decipher", j["structure.round_trip_witness.encrypted"] + "\n" + key + "\n", dir.path);
    EXPECT_EQ(digits(after(d.out, "DeCipher hex: ")), j["structure.round_trip_witness.decrypted"]);
    EXPECT_NE(j["structure.round_trip_witness.decrypted"], block);
    int trips = number(j, "samples.round_trips");
    EXPECT_GT(trips, 200);
    EXPECT_LT(trips, 300);
}

// With all S-boxes zero the cipher is a fixed bit permutation of the block: a flipped
// block bit changes exactly one bit after every round, a flipped key bit none, and
// every result bit either always or never changes.
TEST(Desprobe, AllSboxesZeroAvalanche)
{
    tempdir dir;
    editedtables(dir.path, "cyfuni.dat", [](std::vector<int> &v) {
        for (int i = 80; i < 592; i++)
            v[static_cast<size_t>(i)] = 0;
    });
    std::map<std::string, std::string> j =
        parsejson(desprobe({"--json", "--samples", "300", dir.path}).out);
    for (int r = 0; r < 17; r++) {
        EXPECT_EQ(j["samples.block_flip.these." + std::to_string(r)], "1.0") << r;
        EXPECT_EQ(j["samples.key_flip.these." + std::to_string(r)], "0.0") << r;
    }
    EXPECT_EQ(j["samples.sac_max"], "0.5");
    EXPECT_EQ(j["samples.affine_triples"], "300");
}

// The weak-key counts against a brute force over keys the counts must all lie in.
TEST(Desprobe, WeakKeysAgainstABruteForce)
{
    const std::vector<int> pc1 = integers(tabledir() + "/ksinpu.dat");
    const std::vector<int> standardpc1(pc1.begin(), pc1.begin() + 56),
        pc2(pc1.begin() + 56, pc1.begin() + 104);
    // The standard: the weak and semi-weak keys are among the keys whose C0 and D0 each
    // repeat a pattern of two bits: four bits, 16 keys.
    {
        std::vector<uint64_t> keys;
        for (int m = 0; m < 16; m++) {
            uint64_t k = 0;
            for (int j = 0; j < 56; j++)
                if ((m >> (2 * (j / 28) + j % 2)) & 1)
                    k |= 1ULL << (64 - standardpc1[static_cast<size_t>(j)]);
            keys.push_back(k);
        }
        weakcount w = bruteforce(keys, standardpc1, pc2);
        std::map<std::string, std::string> j = parsejson(desprobe({"--json"}).out);
        EXPECT_EQ(w.weak.size(), 4u);
        EXPECT_EQ(w.pairs.size(), 6u);
        EXPECT_EQ(number(j, "weak_keys.weak"), 4);
        EXPECT_EQ(number(j, "weak_keys.semi_weak_pairs"), 6);
        weakcount l = listed(j);
        EXPECT_EQ(l.weak, w.weak);
        EXPECT_EQ(l.pairs, w.pairs);
    }
    // PC-1 taking parity bit 8 for bit 57: keys built from two bits, C0 and D0 constant,
    // are all weak, and they are the weak keys listed.
    {
        std::vector<int> edited = standardpc1;
        edited[0] = 8;
        std::vector<uint64_t> keys;
        for (int m = 0; m < 4; m++) {
            uint64_t k = 0;
            for (int j = 0; j < 56; j++)
                if ((m >> (j / 28)) & 1)
                    k |= 1ULL << (64 - edited[static_cast<size_t>(j)]);
            keys.push_back(k);
        }
        weakcount w = bruteforce(keys, edited, pc2);
        tempdir dir;
        editedtables(dir.path, "ksinpu.dat", [](std::vector<int> &v) { v[0] = 8; });
        std::map<std::string, std::string> j =
            parsejson(desprobe({"--json", "--samples", "10", dir.path}).out);
        EXPECT_EQ(w.weak.size(), 4u);
        EXPECT_EQ(listed(j).weak, w.weak);
        EXPECT_EQ(number(j, "weak_keys.semi_weak_pairs"), 6);
    }
    // PC-1 drawn from a few key bits only: every key those bits make, exhaustively.
    std::mt19937 random(7);
    for (int t = 0; t < 6; t++) {
        const int nbits = 6 + t;  // 6 to 11 distinct key bits
        std::vector<int> pool;
        std::vector<int> edited = fewbitspc1(&random, nbits, &pool);
        std::vector<uint64_t> keys = everykeyof(pool);
        weakcount w = bruteforce(keys, edited, pc2);
        tempdir dir;
        editedtables(dir.path, "ksinpu.dat", [&edited](std::vector<int> &v) {
            std::copy(edited.begin(), edited.end(), v.begin());
        });
        std::map<std::string, std::string> j =
            parsejson(desprobe({"--json", "--samples", "10", dir.path}).out);
        EXPECT_EQ(number(j, "weak_keys.key_bits_counted"), nbits);
        EXPECT_EQ(std::stoull(j["weak_keys.weak"]), w.weak.size()) << t;
        EXPECT_EQ(std::stoull(j["weak_keys.semi_weak_pairs"]), w.pairs.size()) << t;
        EXPECT_EQ(std::stoull(j["weak_keys.involution"]), w.involution.size()) << t;
        weakcount l = listed(j);
        if (w.weak.size() <= 64) {
            EXPECT_EQ(l.weak, w.weak) << t;
        }
        if (w.pairs.size() <= 64) {
            EXPECT_EQ(l.pairs, w.pairs) << t;
        }
        if (w.involution.size() <= 64) {
            EXPECT_EQ(l.involution, w.involution) << t;
        }
    }
    // PC-2 of six bits of C and D, PC-1 repeating key bits 1 to 4 (and 7, which no round
    // key uses) in the pattern that this PC-2 reads the same reversed: 4 weak keys and
    // 12 involution keys, counted, listed and worded.
    const std::vector<int> involutionpc1 = {1, 1, 1, 1, 1, 1, 7, 1, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                            7, 1, 7, 1, 7, 1, 1, 1, 1, 2, 2, 7, 3, 3, 4, 2, 2, 4, 4,
                                            3, 2, 2, 3, 4, 4, 3, 2, 2, 3, 4, 4, 2, 2, 4, 3, 3, 4};
    std::vector<int> fewpc2(48);
    for (size_t j = 0; j < 48; j++)
        fewpc2[j] = std::vector<int>{28, 35, 11, 4, 46, 43}[j % 6];
    std::vector<uint64_t> keys;
    for (int m = 0; m < 32; m++) {
        uint64_t k = 0;
        for (int i = 0; i < 5; i++)
            if ((m >> i) & 1)
                k |= uint64_t{1} << (64 - std::vector<int>{1, 2, 3, 4, 7}[static_cast<size_t>(i)]);
        keys.push_back(k);
    }
    weakcount w = bruteforce(keys, involutionpc1, fewpc2);
    EXPECT_EQ(w.involution.size(), 12u);
    tempdir dir;
    editedtables(dir.path, "ksinpu.dat", [&](std::vector<int> &v) {
        std::copy(involutionpc1.begin(), involutionpc1.end(), v.begin());
        std::copy(fewpc2.begin(), fewpc2.end(), v.begin() + 56);
    });
    runresult text = desprobe({"--samples", "10", dir.path}),
              json = desprobe({"--json", "--samples", "10", dir.path});
    agree(text, json);
    weakcount l = listed(parsejson(json.out));
    EXPECT_EQ(l.weak, w.weak);
    EXPECT_EQ(l.involution, w.involution);
    EXPECT_EQ(l.pairs, w.pairs);
    EXPECT_NE(text.out.find("   12 involution keys (the standard's: 0): K1 = K16, K2 = K15, ..., "
                            "K8 = K9, the\n   round keys not all equal.\n      "),
              std::string::npos)
        << text.out;
}

TEST(Desprobe, SeedsAndSamples)
{
    runresult a = desprobe({"--samples", "300", "--seed", "5"}),
              b = desprobe({"--seed", "5", "--samples", "300"}),
              c = desprobe({"--samples", "300", "--seed", "6"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
    EXPECT_NE(a.out.find("4. Behaviour over 300 random blocks and keys (seed 5)\n"),
              std::string::npos);
    EXPECT_NE(a.out.find("Round trips: 300 of 300 blocks come back"), std::string::npos);
    // Every line of the report within 80 columns.
    std::istringstream lines(a.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
    }
}

// Any tables within the reader's limits: a report within 80 columns and JSON that parses,
// exit status 3 exactly when inverse IP is not the inverse of IP, and every round trip
// coming back when it is. Random values, random permutations with the right inverse IP,
// and every entry the same.
TEST(Desprobe, AnyTablesWithinTheirLimits)
{
    std::mt19937 random(11);
    for (int t = 0; t < 5; t++) {
        auto draw = [&random](int lo, int hi) {
            return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1));
        };
        std::vector<int> des, ks, cy, hex;
        const int limits[][3] = {{48, 1, 32}, {32, 1, 32}, {512, 0, 15}, {64, 0, 1}};
        for (int j = 0; j < 56; j++)
            ks.push_back(t == 4 ? 1 : draw(1, 64));
        for (int j = 0; j < 48; j++)
            ks.push_back(t == 4 ? 1 : draw(1, 56));
        for (const auto &limit : limits)
            for (int j = 0; j < limit[0]; j++)
                cy.push_back(t == 4 ? limit[1] : draw(limit[1], limit[2]));
        for (int j = 0; j < 64; j++)
            hex.push_back(t == 4 ? 0 : draw(0, 1));
        bool inverse = t == 1 || t == 3;
        std::vector<int> ip(64), ipm(64);
        for (int j = 0; j < 64; j++)
            ip[static_cast<size_t>(j)] = t == 4 ? 1 : j + 1;
        if (t < 4)
            std::shuffle(ip.begin(), ip.end(), random);
        for (size_t j = 0; j < 64; j++)
            ipm[j] = t == 4 ? 1 : inverse ? 0 : draw(1, 64);
        if (inverse)
            for (int j = 0; j < 64; j++)
                ipm[static_cast<size_t>(ip[static_cast<size_t>(j)] - 1)] = j + 1;
        des = ip;
        des.insert(des.end(), ipm.begin(), ipm.end());
        tempdir dir;
        const std::pair<const char *, const std::vector<int> *> files[] = {
            {"desinp.dat", &des}, {"ksinpu.dat", &ks}, {"cyfuni.dat", &cy}, {"hex.dat", &hex}};
        for (const auto &[name, values] : files) {
            std::string text;
            for (int v : *values)
                text += std::to_string(v) + " ";
            writefile(dir.path + "/" + name, text);
        }
        runresult r = desprobe({"--samples", "200", dir.path}),
                  json = desprobe({"--samples", "200", "--json", dir.path});
        EXPECT_EQ(r.status, inverse ? 0 : 3) << t;
        agree(r, json);
        std::map<std::string, std::string> j = parsejson(json.out);
        if (inverse) {
            EXPECT_EQ(j["samples.round_trips"], "200") << t;
        }
        if (t == 4) {
            // One key bit, one bit of C and D: the words in the singular.
            std::string f = flat(r.out);
            for (const char *says :
                 {"IP is not a permutation: it repeats bit 1 and loses bits 2 to 64, so no "
                  "inverse IP can undo it.",
                  "Also, only 1 key bit reaches the round keys (the standard's: 56), so a "
                  "search of 2 keys finds the key.",
                  "so each round key carries 1 distinct bit of them, not 48.",
                  "Counted over the 1 key bit that reaches a round key;",
                  "fails key bits no round key uses: 2 to 64: an effective key of 1 bit "})
                EXPECT_NE(f.find(says), std::string::npos) << says;
        }
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << t << ": " << line;
    }
}

// The folder's name, whatever bytes it holds: in the report as safe text (no escape
// sequence reaches the terminal, a byte that is no UTF-8 shown as '?'), in the JSON as
// valid UTF-8 (such a byte as U+FFFD), the rest as it is.
TEST(Desprobe, AnyFolderName)
{
    struct foldercase {
        std::string name, shown, json;
    };
    const foldercase cases[] = {
        {"a \"b\" \\c\td", "a \"b\" \\c?d", "a \"b\" \\c\td"},
        {"x\033]0;OWNED\007y", "x?]0;OWNED?y", "x\033]0;OWNED\007y"},
        {"caf\xe9", "caf?", "caf\xef\xbf\xbd"},
        {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const foldercase &c : cases) {
        tempdir top;
        std::string dir = top.path + "/" + c.name;
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        copytables(dir);
        runresult text = desprobe({"--samples", "5", dir});
        EXPECT_EQ(text.status, 0);
        std::string first = flat(text.out.substr(0, text.out.find("\n\n")));
        EXPECT_EQ(first, "What the table files in " + top.path + "/" + c.shown + " make of DES")
            << c.shown;
        for (char ch : text.out)
            EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << c.shown;
        std::map<std::string, std::string> j =
            parsejson(desprobe({"--json", "--samples", "5", dir}).out);
        EXPECT_EQ(j["folder"], top.path + "/" + c.json) << c.shown;
        EXPECT_EQ(j["standard"], "true");
    }
}

// More samples than the default: how far they are, on standard error at a terminal, a
// line that updates itself and is cleared at the end; nothing when standard error is no
// terminal.
TEST(Desprobe, ProgressAtATerminal)
{
    tempdir dir;
    ptyoptions o;
    o.stdoutto = dir.path + "/report.txt";
    o.args = {"--samples", "2001"};
    ptyprogram p("desprobe", o);
    ASSERT_TRUE(p.readuntil("random samples: ", 60000ms)) << p.out;
    ASSERT_TRUE(p.ended(200000ms));
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out.find("random samples: 0 of 2001 (0%)"), 1u) << p.out;
    // The last line is covered with as many blanks as it had characters.
    size_t last = p.out.rfind("random samples: ");
    size_t width = p.out.find('\r', last) - last;
    EXPECT_EQ(p.out.substr(last + width), "\r" + std::string(width, ' ') + "\r") << p.out;
    EXPECT_EQ(p.out.find('\n'), std::string::npos);
    EXPECT_NE(readfile(o.stdoutto).find("4. Behaviour over 2001 random blocks"), std::string::npos);
}

// The progress line itself (common/progress.h): at a terminal, the step and how far it
// is, at most ten times a second, and a cleared line at the end; elsewhere nothing, or a
// line per quarter when asked for.
TEST(Desprobe, ProgressLineOnlyAtATerminal)
{
    tempdir dir;
    std::string path = dir.path + "/stderr";
    auto shown = [&path](int terminal, int quarters) {
        std::fflush(stderr);
        int saved = dup(2);
        FILE *file = std::fopen(path.c_str(), "w");
        dup2(fileno(file), 2);
        toolprogress p = progressstart("desprobe", quarters);
        p.terminal = terminal;
        for (int done = 0; done <= 8; done++)
            progressshow(&p, "random samples", done, 8);
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(file);
        return readfile(path);
    };
    EXPECT_EQ(shown(0, 0), "");
    EXPECT_EQ(shown(0, 1), "desprobe: random samples: 0 of 8 (0%)\n"
                           "desprobe: random samples: 2 of 8 (25%)\n"
                           "desprobe: random samples: 4 of 8 (50%)\n"
                           "desprobe: random samples: 6 of 8 (75%)\n"
                           "desprobe: random samples: 8 of 8 (100%)\n");
    // Within a tenth of a second: the first call shows, then only the end.
    EXPECT_EQ(shown(1, 0), "\rrandom samples: 0 of 8 (0%)\r" + std::string(27, ' ') + "\r");
}

// The strict avalanche criterion, marked only beyond four standard errors: with the
// standard's tables and 50 samples (almost) no pair, as chance alone does not pass it;
// with every S-box affine at the default samples every pair, the bit always or never
// changing.
TEST(Desprobe, StrictAvalancheMarks)
{
    auto picture = [](const std::string &out) {
        std::string marks;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.size() == 42 && line[5] == '-' && line.substr(8, 2) == "  ")
                marks += line.substr(10);
        return marks;
    };
    runresult few = desprobe({"--samples", "50"});
    std::string marks = picture(few.out);
    ASSERT_EQ(marks.size(), 1024u) << few.out;
    EXPECT_LE(std::count_if(marks.begin(), marks.end(), [](char c) { return c != '.'; }), 1);
    EXPECT_NE(flat(few.out).find("With 50 samples a frequency of 1/2 has a standard error of "
                                 "0.071; a pair is marked when its distance passes four of them "
                                 "(0.283)"),
              std::string::npos);
    tempdir dir;
    editedtables(dir.path, "cyfuni.dat", [](std::vector<int> &v) {
        for (size_t i = 80; i < 592; i++)
            v[i] = static_cast<int>(i % 16);
    });
    runresult affine = desprobe({dir.path});
    EXPECT_EQ(picture(affine.out), std::string(1024, '#'));
    EXPECT_NE(flat(affine.out).find("4096 marked (the standard's: 0)"), std::string::npos);
}

TEST(Desprobe, CommandLine)
{
    const std::string usage =
        "usage: desprobe [--json] [--samples N] [--seed S] [--tables DIR | DIR]\n";
    struct argcase {
        std::vector<std::string> args;
        std::string message;  // the line before the usage line
    };
    const argcase cases[] = {
        {{"-x"}, "desprobe: unknown option -x\n"},
        {{"--samples"}, "desprobe: --samples needs a number\n"},
        {{"--samples", "0"}, "desprobe: --samples 0: not a number from 1 to 1000000\n"},
        {{"--samples=12x"}, "desprobe: --samples 12x: not a number from 1 to 1000000\n"},
        {{"--samples", "-5"}, "desprobe: --samples -5: not a number from 1 to 1000000\n"},
        {{"--seed"}, "desprobe: --seed needs a number\n"},
        {{"--seed", "18446744073709551616"},
         "desprobe: --seed 18446744073709551616: not a number from 0 to 2^64 - 1\n"},
        {{".", "extra"}, "desprobe: one argument too many: extra\n"},
        {{"--tables", ".", "."}, "desprobe: give the folder once: --tables DIR or DIR\n"},
    };
    for (const argcase &c : cases) {
        runresult r = desprobe(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, c.message + usage);
        EXPECT_EQ(r.out, "") << c.message;
    }
    for (const std::string help : {"-h", "--help"}) {
        runresult r = desprobe({help});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.find("desprobe: what the four table files make of DES"), 0u);
        EXPECT_EQ(r.err, "");
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
    }
    // The top of the seed's range is taken.
    EXPECT_EQ(desprobe({"--samples", "5", "--seed", "18446744073709551615"}).status, 0);
    // The folder by argument, by --tables or as the working directory: the same report.
    std::string here = desprobe({"--samples", "50"}, bindir()).out;
    EXPECT_EQ(desprobe({"--samples", "50", bindir()}, "/").out, here);
    EXPECT_EQ(desprobe({"--samples", "50", "--tables", bindir()}, "/").out, here);
    EXPECT_EQ(desprobe({"--samples=50", "--", bindir()}, "/").out, here);
}

// A folder that cannot be read, a missing or damaged table file: on standard error, after
// the program's name, the message the other programs print; exit status 1; every file
// that cannot be used is named.
TEST(Desprobe, MissingOrDamagedTableFiles)
{
    runresult gone = desprobe({"/nonexistent/folder"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err,
              "desprobe: cannot read the folder /nonexistent/folder: No such file or directory\n");
    EXPECT_EQ(gone.out, "");
    for (const std::string missing : {"hex.dat", "desinp.dat", "ksinpu.dat", "cyfuni.dat"}) {
        tempdir dir;
        copytables(dir.path, missing);
        runresult r = desprobe({}, dir.path);
        runresult c = runprogram("cipher", "0\n0\n", dir.path);
        const std::string message = "File " + missing + " can't be opened";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(c.out.substr(c.out.size() - message.size()), message);
        EXPECT_EQ(r.err, "desprobe: " + message +
                             "\ndesprobe reads the table files from the "
                             "working directory,\n  " +
                             dir.path + ",\nor from the folder that --tables DIR names.\n");
    }
    tempdir dir;
    copytables(dir.path, "hex.dat");
    writefile(dir.path + "/ksinpu.dat", "57 49 x");
    runresult r = desprobe({dir.path});
    runresult c = runprogram("cipher", "0\n0\n", dir.path);
    writefile(dir.path + "/hex.dat", readfile(tabledir() + "/hex.dat"));
    runresult c2 = runprogram("cipher", "0\n0\n", dir.path);
    const std::string damaged =
        "ksinpu.dat is damaged: integer 3 (entry 3 of PC-1) is not a decimal integer\n";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "desprobe: File " + dir.path + "/hex.dat can't be opened\ndesprobe: File " +
                         dir.path + "/" + damaged);
    EXPECT_EQ(c.out, "File hex.dat can't be opened");
    EXPECT_EQ(c2.out.substr(c2.out.size() - damaged.size() - 5), "File " + damaged);
    EXPECT_EQ(c2.status, 1);
}

runresult destrace(const std::vector<std::string> &args, const std::string &dir)
{
    std::vector<std::string> argv = {bindir() + "/destrace"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runcommand(argv, "", dir);
}

// Encrypting under key1 then key2 with cipher in dir.
std::string twice(const std::string &block, const std::string &key1, const std::string &key2,
                  const std::string &dir)
{
    std::string once =
        digits(after(runprogram("cipher", block + "\n" + key1 + "\n", dir).out, "Cipher hex: "));
    return digits(after(runprogram("cipher", once + "\n" + key2 + "\n", dir).out, "Cipher hex: "));
}

// destrace's key words say only what holds for the tables it finds.
TEST(Desprobe, DestraceSaysWhatHoldsForTheTables)
{
    const std::string block = "0123456789abcdef";
    // PC-1 taking parity bit 8 for bit 57: the standard's weak key 1f1f1f1f0e0e0e0e is
    // no longer weak; desprobe's weak keys are, and encrypting twice under one gives
    // the block back.
    tempdir pc1;
    editedtables(pc1.path, "ksinpu.dat", [](std::vector<int> &v) { v[0] = 8; });
    runresult r = destrace({block, "1f1f1f1f0e0e0e0e"}, pc1.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Parity: odd in every byte, as a DES key should have it.\n"
                         "Unused: key bits 16, 24, 32, 40, 48, 56, 57 and 64 reach no round key "
                         "of these\n        tables.\n"
                         "Weak:   not one of the 4 weak or 12 semi-weak keys of these tables.\n"
                         "Tables: differ from the standard's in PC-1 (desprobe shows how).\n"),
              std::string::npos)
        << r.out.substr(0, 800);
    EXPECT_NE(twice(block, "1f1f1f1f0e0e0e0e", "1f1f1f1f0e0e0e0e", pc1.path), block);
    std::map<std::string, std::string> j =
        parsejson(desprobe({"--json", "--samples", "10", pc1.path}).out);
    std::string weak = j["weak_keys.weak_list.1"], a = j["weak_keys.pair_list.0.0"],
                b = j["weak_keys.pair_list.0.1"];
    EXPECT_NE(destrace({block, weak}, pc1.path)
                  .out.find("Weak:   a weak key of these tables: all sixteen round keys are the "
                            "same, so\n        encrypting twice gives the block back.\n"),
              std::string::npos);
    EXPECT_EQ(twice(block, weak, weak, pc1.path), block);
    EXPECT_NE(destrace({block, a}, pc1.path)
                  .out.find("Weak:   a semi-weak key of these tables: encrypting under it and "
                            "then under\n        " +
                            b + " gives the block back.\n"),
              std::string::npos);
    EXPECT_EQ(twice(block, a, b, pc1.path), block);

    // IP broken: a weak key keeps its equal round keys, but no round trip is promised,
    // and encrypting twice does not give the block back.
    tempdir ip;
    editedtables(ip.path, "desinp.dat", [](std::vector<int> &v) { std::swap(v[0], v[1]); });
    r = destrace({block, "1f1f1f1f0e0e0e0e"}, ip.path);
    EXPECT_NE(r.out.find("Weak:   a weak DES key: all sixteen round keys are the same.\n"
                         "Tables: differ from the standard's in IP (desprobe shows how). "
                         "Decryption does\n        not invert encryption under them.\n"),
              std::string::npos)
        << r.out.substr(0, 800);
    EXPECT_EQ(r.out.find("gives the block back"), std::string::npos);
    r = destrace({block, "e001e001f101f101"}, ip.path);
    EXPECT_NE(r.out.find("Weak:   a semi-weak DES key: its round keys are those of "
                         "01e001e001f101f1 in\n        reverse order.\n"),
              std::string::npos)
        << r.out.substr(0, 800);
    int back = 0;
    for (const std::string x : {"0123456789abcdef", "f88bb8a8724c81ec", "0000000000000000",
                                "ffffffffffffffff", "85e813540f0ab405", "1111111111111111"})
        back += twice(x, "1f1f1f1f0e0e0e0e", "1f1f1f1f0e0e0e0e", ip.path) == x;
    EXPECT_LT(back, 6);
    // The standard's tables: the words as always, and the tables named standard.
    EXPECT_NE(destrace({block, "133457799bbcdff1"}, bindir())
                  .out.find("Weak:   not one of the 4 weak or 12 semi-weak DES keys.\n"
                            "Tables: the standard's.\n"),
              std::string::npos);
}

}  // namespace
