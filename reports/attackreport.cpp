// desattack's report, as text within 80 columns and as JSON.
#include "attackreport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "blocks.h"
#include "standard.h"

namespace {

// Whether a group's chosen value is the secret's on the bits the texts decide.
int groupright(const keygroup *g, const int kn[16][48])
{
    return ((groupvalue(g, kn) ^ g->chosen) & ~g->undetermined) == 0;
}

// How the key found compares with the secret: 2 equal on the bits the rounds use,
// 1 different there but encrypting 64 blocks alike, 0 different.
int keycompare(const cipherview *v, const attackrun *run, const attackresult *r)
{
    if (((r->key ^ run->secret) & r->used) == 0)
        return 2;
    destables e = v->tables;
    uint64_t block = 0x0123456789abcdefu;
    for (int i = 0; i < 64; i++, block = block * 6364136223846793005u + 1442695040888963407u)
        if (transformblock(&e, block, r->key, r->rounds) !=
            transformblock(&e, block, run->secret, r->rounds))
            return 0;
    return 1;
}

// A count with a comma between groups of three digits.
std::string grouped(double x)
{
    char digits[32];
    snprintf(digits, sizeof digits, "%.0f", x);
    std::string s = digits, out;
    for (size_t i = 0; i < s.size(); i++) {
        if (i > 0 && (s.size() - i) % 3 == 0)
            out += ',';
        out += s[i];
    }
    return out;
}

// x > 0 as m x 2^e with m in [1, 2), two decimals.
std::string power2(double x)
{
    int e = static_cast<int>(std::floor(std::log2(x)));
    double m = x / std::ldexp(1.0, e);
    if (m >= 1.995) {
        m /= 2;
        e++;
    }
    char s[48];
    snprintf(s, sizeof s, "%.2f x 2^%d", m, e);
    return s;
}

// A probability of a characteristic: "1/16", or "about 1/10486".
std::string probability(double p)
{
    char s[48];
    double inverse = 1 / p;
    if (std::fabs(inverse - std::round(inverse)) < 1e-6)
        snprintf(s, sizeof s, "1/%.0f", inverse);
    else
        snprintf(s, sizeof s, "about 1/%.0f", inverse);
    return s;
}

// The bits of a mask of `width` bits numbered from 0 at the right, as Matsui numbers
// them, ascending: "7,18,24,29".
std::string rightbits(uint64_t mask, int width)
{
    std::string s;
    for (int i = 0; i < width; i++)
        if ((mask >> i) & 1)
            s += (s.empty() ? "" : ",") + std::to_string(i);
    return s;
}

// The S-box output mask c and input mask a of S-box b in one round of a trail, from the
// round's masks.
int trailinput(const lineartrail *t, int i, int b)
{
    return static_cast<int>((t->gamma[i] >> (42 - 6 * b)) & 63);
}

// The key side of a trail whose round i is round first + i: "K3[22] + K4[44]".
std::string keysidetext(const lineartrail *t, int first)
{
    std::string s;
    for (int i = 0; i < t->rounds; i++)
        if (t->gamma[i] != 0)
            s += (s.empty() ? "" : " + ") + ("K" + std::to_string(first + i)) + "[" +
                 rightbits(t->gamma[i], 48) + "]";
    return s.empty() ? "0" : s;
}

// Print text in lines of at most 80 columns, breaking at blanks; lines after the first
// indented by `indent`.
void wrapped(const std::string &text, int indent)
{
    size_t at = 0;
    int width = 80;
    while (text.size() - at > static_cast<size_t>(width)) {
        size_t cut = text.rfind(' ', at + static_cast<size_t>(width));
        if (cut == std::string::npos || cut <= at)
            cut = at + static_cast<size_t>(width);
        printf("%s\n%*s", text.substr(at, cut - at).c_str(), indent, "");
        at = cut + 1;
        width = 80 - indent;
    }
    printf("%s\n", text.substr(at).c_str());
}

// The tables of the view that differ from the standard's: "S5, IP", or "".
std::string tablesdiffering(const cipherview *v)
{
    const destables &e = v->tables;
    std::string s;
    auto add = [&s](const char *name, const int *a, const int *b, int n) {
        if (memcmp(a, b, static_cast<size_t>(n) * sizeof(int)) != 0)
            s += (s.empty() ? "" : ", ") + std::string(name);
    };
    add("IP", e.ip, standardip, 64);
    add("inverse IP", e.ipinverse, standardipm, 64);
    add("PC-1", e.pc1, standardpc1, 56);
    add("PC-2", e.pc2, standardpc2, 48);
    add("E", e.expansion, standarde, 48);
    add("P", e.p, standardp, 32);
    for (int b = 0; b < 8; b++) {
        int box[64];
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 16; c++)
                box[16 * r + c] = e.sboxes[c][r][b];
        std::string name = "S" + std::to_string(b + 1);
        add(name.c_str(), box, standards[b], 64);
    }
    int bits[64];
    for (int x = 0; x < 16; x++)
        for (int t = 0; t < 4; t++)
            bits[4 * x + t] = e.forms[t][x];
    add("the 4-bit forms", bits, standardbits, 64);
    return s;
}

// The active S-boxes of one round of a characteristic: "S2: 08 -> a (16/64)".
std::string difsteps(const cipherview *v, uint32_t in, uint32_t out)
{
    std::string s;
    for (int b = 0; b < 8; b++) {
        int x = ebox(v, in, b);
        if (x == 0)
            continue;
        int y = sboxpart(v, out, b);
        char step[64];
        snprintf(step, sizeof step, "%sS%d: %02x -> %x (%d/64)", s.empty() ? "" : ", ", b + 1, x, y,
                 v->ddt[b][x][y]);
        s += step;
    }
    return s;
}

// The active S-boxes of one round of a trail: "S5: 10 -> f (NS 12)".
std::string linsteps(const cipherview *v, const lineartrail *t, int i)
{
    std::string s;
    for (int b = 0; b < 8; b++) {
        int a = trailinput(t, i, b), c = sboxpart(v, t->beta[i], b);
        if (a == 0 && c == 0)
            continue;
        char step[64];
        snprintf(step, sizeof step, "%sS%d: %02x -> %x (NS %d of 64)", s.empty() ? "" : ", ", b + 1,
                 a, c, v->lat[b][a][c]);
        s += step;
    }
    return s.empty() ? "none" : s;
}

// The S-boxes in a set: "S2 S5 S6".
std::string boxlist(int boxes)
{
    std::string s;
    for (int b = 0; b < 8; b++)
        if ((boxes >> b) & 1)
            s += (s.empty() ? "S" : " S") + std::to_string(b + 1);
    return s;
}

// The parts of a group of Algorithm 2: six bits of one S-box in a round key (`round`
// and `box`), or the key side (round 0); `at` the value bit of its lowest bit.
struct grouppart {
    int round, box, at;
};

std::vector<grouppart> groupparts(const keygroup *g)
{
    std::vector<grouppart> parts;
    int n = static_cast<int>(g->bits.size());
    for (int i = 0; i < n;) {
        const std::vector<keyterm> &first = g->bits[static_cast<size_t>(i)];
        int block = i + 6 <= n && first.size() == 1 && first[0].bit % 6 == 0;
        for (int j = 1; block && j < 6; j++) {
            const std::vector<keyterm> &b =
                g->bits[static_cast<size_t>(i) + static_cast<size_t>(j)];
            block = b.size() == 1 && b[0].round == first[0].round && b[0].bit == first[0].bit + j;
        }
        if (block) {
            parts.push_back({first[0].round, first[0].bit / 6, n - i - 6});
            i += 6;
        } else {
            parts.push_back({0, 0, n - i - 1});
            i++;
        }
    }
    return parts;
}

// A candidate value of a group as the report shows it.
std::string valuetext(const keygroup *g, int method, int value)
{
    char s[96];
    if (method == bydifferences) {
        snprintf(s, sizeof s, "%02x", value);
        return s;
    }
    if (method == byalgorithm1)
        return std::to_string(value);
    // Algorithm 2: each S-box's six bits, then the key side.
    std::string out;
    for (const grouppart &p : groupparts(g)) {
        if (p.round > 0)
            snprintf(s, sizeof s, "K%d S%d %02x, ", p.round, p.box + 1, (value >> p.at) & 63);
        else
            snprintf(s, sizeof s, "side %d", (value >> p.at) & 1);
        out += s;
    }
    return out;
}

// A description of a group's bits for its heading.
std::string groupheading(const attackresult *r, size_t k)
{
    const keygroup &g = r->groups[k];
    if (r->method == byalgorithm1)
        return "Key side " + keysidetext(r->trails.data(), 1);
    const lineartrail &t = r->trails[k];
    std::string s = g.name;
    if (!s.empty())
        s[0] = static_cast<char>(s[0] - 'a' + 'A');
    s += ": ";
    for (const grouppart &p : groupparts(&g))
        if (p.round > 0)
            s += "S" + std::to_string(p.box + 1) + " of K" + std::to_string(p.round) + ", ";
    return s + "key side " + keysidetext(&t, t.first) + " (" + std::to_string(g.bits.size()) +
           " bits)";
}

// The key bits (1 to 64, as the standard numbers them) of a group's single bit.
std::string keybitsof(const cipherview *v, const std::vector<keyterm> &terms)
{
    uint64_t bits = 0;
    for (const keyterm &t : terms)
        bits ^= uint64_t{1} << (63 - v->keybit[t.round - 1][t.bit]);
    std::string s;
    for (int b = 0; b < 64; b++)
        if ((bits >> (63 - b)) & 1)
            s += (s.empty() ? "" : " + ") + std::to_string(b + 1);
    return s.empty() ? "none" : s;
}

const char *methodname(int method)
{
    switch (method) {
    case bydifferences:
        return "differential cryptanalysis";
    case byalgorithm1:
        return "linear cryptanalysis (Matsui's Algorithm 1)";
    case byalgorithm2:
        return "linear cryptanalysis (Matsui's Algorithm 2)";
    default:
        return "linear algebra (every S-box affine)";
    }
}

// Print the characteristics and the pairs.
void printdifferential(const cipherview *v, const attackresult *r)
{
    int rounds = r->rounds;
    if (r->characteristics.empty()) {
        const char *how[] = {"",
                             "f in round 1 sees R0 = L1 and gives R1' + L0': every pair with a "
                             "difference in R0 counts.",
                             "With R0' = 0, f in round 2 sees R1 = L2 and gives R2': every pair "
                             "counts.",
                             "With R0' = 0, f in round 3 sees R2 = L3 and gives R3' + L0': every "
                             "pair counts."};
        wrapped(how[rounds], 0);
        printf("Prediction: about %s pairs leave one key value per S-box.\n",
               grouped(r->predicted).c_str());
    } else {
        printf("Characteristics of %d round%s (the best the difference tables give):\n", rounds - 3,
               rounds == 4 ? "" : "s");
        for (size_t k = 0; k < r->characteristics.size(); k++) {
            const characteristic &c = r->characteristics[k];
            char head[120];
            snprintf(head, sizeof head,
                     "  %zu. L0'R0' %08x %08x -> L%d'R%d' %08x %08x, probability %s", k + 1, c.l0,
                     c.r0, c.rounds, c.rounds, c.lr, c.rr, probability(c.p).c_str());
            wrapped(head, 5);
            for (int i = 0; i < c.rounds; i++) {
                std::string step = difsteps(v, c.in[i], c.out[i]);
                char line[64];
                snprintf(line, sizeof line, "     round %d: %08x -> %08x  ", i + 1, c.in[i],
                         c.out[i]);
                wrapped(line + (step.empty() ? std::string("(no difference)") : step), 34);
            }
            printf("     It fixes the output difference of %s in round %d.\n",
                   boxlist(c.counted).c_str(), rounds);
        }
        printf("Prediction: about %s pairs.\n", grouped(r->predicted).c_str());
    }
    if (!r->why.empty())
        return;
    printf("Pairs: %s chosen (%s plaintexts)", grouped(static_cast<double>(r->texts)).c_str(),
           grouped(2.0 * static_cast<double>(r->texts)).c_str());
    if (!r->kept.empty()) {
        printf("; kept by the filter:");
        for (size_t k = 0; k < r->kept.size(); k++)
            printf("%s %s", k == 0 ? "" : ",", grouped(static_cast<double>(r->kept[k])).c_str());
    }
    printf(".\n");
}

// The text side of an approximation placed at rounds first to last of an N-round
// cipher, in Matsui's notation, with the cipher functions of rounds 1 and N where the
// approximation leaves them out.
std::string textsidetext(const lineartrail *t, int rounds)
{
    std::string s;
    auto term = [&s](const std::string &name, uint64_t m) {
        if (m != 0)
            s += (s.empty() ? "" : " + ") + name + "[" + rightbits(m, 32) + "]";
    };
    int last = t->first + t->rounds - 1;
    std::string n = std::to_string(rounds);
    if (t->first == 2) {
        term("PH", t->r0);
        term("PL", t->l0);
    } else {
        term("PH", t->l0);
        term("PL", t->r0);
    }
    if (last == rounds - 1) {
        term("CH", t->ln);
        term("CL", t->rn);
    } else {
        term("CH", t->rn);
        term("CL", t->ln);
    }
    if (t->first == 2)
        term("F1(PL,K1)", t->r0);
    if (last == rounds - 1)
        term("F" + n + "(CL,K" + n + ")", t->ln);
    return s;
}

// Print the approximation of Algorithm 1 or the equations of Algorithm 2.
void printlinear(const cipherview *v, const attackresult *r)
{
    if (r->trails.empty())
        return;
    const lineartrail &t = r->trails[0];
    int rounds = r->rounds, alg2 = r->method == byalgorithm2;
    int last = t.first + t.rounds - 1;
    double bias = t.correlation / 2;
    const char *best = r->searchcut ? "the best the search found within its budget"
                                    : "the best the linear tables give";
    // The rounds whose S-box outputs the ends of Algorithm 2's approximation need.
    std::string n = std::to_string(rounds), where = "round " + n;
    if (t.first == 2)
        where = last == rounds - 1 ? "rounds 1 and " + n : "round 1";
    if (alg2)
        wrapped("Approximation of rounds " + std::to_string(t.first) + " to " +
                    std::to_string(last) + " (" + best +
                    " whose ends need the output of one S-box in " + where + "):",
                0);
    else
        printf("Approximation of rounds 1 to %d (%s):\n", rounds, best);
    for (int i = 0; i < t.rounds; i++)
        wrapped("  round " + std::to_string(i + t.first) + ": " + linsteps(v, &t, i), 11);
    printf("  probability 1/2 %s %s (%.4f), bias %.3g\n", bias < 0 ? "-" : "+",
           power2(std::fabs(bias)).c_str(), 0.5 + bias, std::fabs(bias));
    size_t mains = r->leaningfrom > 0 ? r->leaningfrom : r->trails.size();
    for (size_t k = 0; k < mains; k++) {
        const lineartrail &e = r->trails[k];
        std::string label =
            r->trails.size() > 1 ? "  Equation " + std::to_string(k + 1) + ": " : "  ";
        wrapped(label + textsidetext(&e, rounds) + " = " + keysidetext(&e, e.first), 6);
    }
    if (mains > 1)
        printf("  (equation 2 is the approximation read backwards)\n");
    if (r->trails.size() > mains) {
        wrapped("  Equations " + std::to_string(mains + 1) + " to " +
                    std::to_string(r->trails.size()) +
                    " lean on them: approximations with one end at an S-box equation 1 or 2 "
                    "computes, whose key bits they take from that equation's best candidate "
                    "(their masks are in the JSON report):",
                4);
        for (size_t k = mains; k < r->trails.size(); k++) {
            const lineartrail &e = r->trails[k];
            char line[160];
            snprintf(line, sizeof line, "    Equation %zu: rounds %d to %d, bias %s%s, key side %s",
                     k + 1, e.first, e.first + e.rounds - 1, e.correlation < 0 ? "-" : "",
                     power2(std::fabs(e.correlation) / 2).c_str(),
                     keysidetext(&e, e.first).c_str());
            wrapped(line, 6);
        }
    }
    wrapped("  PH PL: L0 R0 after IP; CH CL: R" + std::to_string(rounds) + " L" +
                std::to_string(rounds) +
                " before inverse IP; bits numbered from 0 at the right, as Matsui numbers them.",
            2);
    if (alg2)
        printf("Prediction: about %s texts (16 / bias^2, up to a power of 2).\n",
               grouped(r->predicted).c_str());
    else
        printf("Prediction: about %s texts (4 / bias^2).\n", grouped(r->predicted).c_str());
    if (r->why.empty())
        printf("Texts: %s known.\n", grouped(static_cast<double>(r->texts)).c_str());
}

// Print each group's leading candidates, the one chosen and the secret's.
void printgroups(const cipherview *v, const attackrun *run, const attackresult *r)
{
    if (r->groups.empty())
        return;
    int kn[16][48];
    keyschedule(v, run->secret, kn);
    if (r->method == bydifferences)
        printf("Round %d key, six bits per S-box; candidates, each with the pairs counting it:\n",
               r->rounds);
    for (size_t k = 0; k < r->groups.size(); k++) {
        const keygroup &g = r->groups[k];
        int secret = groupvalue(&g, kn);
        const char *verdict = groupright(&g, kn) ? "right" : "wrong";
        if (r->method == bydifferences) {
            std::string line = "  " + g.name.substr(0, g.name.find(' ')) + " ";
            for (size_t i = 0; i < g.values.size() && i < 4; i++) {
                char c[32];
                snprintf(c, sizeof c, " %02x:%-4.0f", g.values[i], g.scores[i]);
                line += c;
            }
            char tail[80];
            snprintf(tail, sizeof tail, "  chosen %02x, secret %02x: %s", g.chosen, secret,
                     verdict);
            if (g.chosen != g.values[0])
                line += "*";
            printf("%s%s\n", line.c_str(), tail);
        } else if (r->method == byalgorithm1) {
            wrapped(groupheading(r, k) + " (key bits " + keybitsof(v, g.bits[0]) + "):", 2);
            printf("  %d by %s texts, %d by %s: chosen %d, secret %d: %s\n", g.values[0],
                   grouped(g.scores[0]).c_str(), g.values[1], grouped(g.scores[1]).c_str(),
                   g.chosen, secret, verdict);
        } else if (r->leaningfrom > 0 && k >= r->leaningfrom) {
            // An equation that leans on a main one: its best candidate only.
            wrapped(groupheading(r, k) + ": best " + valuetext(&g, r->method, g.values[0]) +
                        " by " + grouped(g.scores[0]) + "; chosen " +
                        valuetext(&g, r->method, g.chosen) + "; secret " +
                        valuetext(&g, r->method, secret) + ": " + verdict,
                    4);
        } else {
            wrapped(groupheading(r, k) + "; leading candidates by |T - N/2|:", 2);
            for (size_t i = 0; i < g.values.size() && i < 4; i++)
                printf("    %-34s %s\n", valuetext(&g, r->method, g.values[i]).c_str(),
                       grouped(g.scores[i]).c_str());
            printf("    chosen %s; secret %s: %s\n", valuetext(&g, r->method, g.chosen).c_str(),
                   valuetext(&g, r->method, secret).c_str(), verdict);
        }
    }
    if (r->method == bydifferences) {
        int counted = 0;
        for (const keygroup &g : r->groups)
            counted |= 1 << (g.bits[0][0].bit / 6);
        if (counted != 255)
            printf("  %s: not counted, left to the key search\n", boxlist(255 & ~counted).c_str());
    }
    // Bits no text can decide: an S-box whose output does not depend on them.
    for (const keygroup &g : r->groups)
        if (g.undetermined != 0) {
            std::string bits;
            int n = static_cast<int>(g.bits.size());
            for (int i = 0; i < n; i++)
                if ((g.undetermined >> (n - 1 - i)) & 1)
                    bits += (bits.empty() ? "" : ", ") + std::to_string(i + 1);
            wrapped("  " + g.name + ": bit" + (bits.find(',') == std::string::npos ? " " : "s ") +
                        bits + " (of " + std::to_string(n) +
                        ", from the left) no text can decide, as the S-box's output does not "
                        "depend on them: left to the key search, and not counted in "
                        "\"right\".",
                    4);
        }
}

// A duration in words: "0.3 s", "4 minutes", "3 hours", "130 years".
std::string duration(double s)
{
    char t[48];
    if (s < 90)
        snprintf(t, sizeof t, "%.1f s", s);
    else if (s < 5400)
        snprintf(t, sizeof t, "%.0f minutes", s / 60);
    else if (s < 3 * 86400)
        snprintf(t, sizeof t, "%.0f hours", s / 3600);
    else if (s < 2 * 365 * 86400.0)
        snprintf(t, sizeof t, "%.0f days", s / 86400);
    else
        snprintf(t, sizeof t, "%s years", grouped(s / (365 * 86400.0)).c_str());
    return t;
}

// Print the key search, the key found and the totals.
void printkey(const cipherview *v, const attackrun *run, const attackresult *r)
{
    int used = popcount64(r->used);
    if (r->method == byalgebra) {
        char line[400];
        snprintf(line, sizeof line,
                 "Every S-box is affine, so DES with these tables is affine in plaintext and "
                 "key: C = M P + N K + c. The attacker has M, N and c from 129 runs of the "
                 "engine under keys of its own, and the key from one known text by solving "
                 "N K = C + M P + c: N has rank %d, so the cipher uses %d bits' worth of the "
                 "key and 2^%d keys encrypt alike.",
                 r->rank, r->rank, 64 - r->rank);
        wrapped(line, 0);
    } else if (r->searchbits >= 0) {
        // What was searched: the candidates' combinations, best first, and the key bits
        // each leaves, each counted; how fast; how the key found was checked.
        char line[600];
        std::string bits = std::to_string(r->searchbits) + " of the " + std::to_string(used) +
                           " key bits the " + std::to_string(r->rounds) + " round" +
                           (r->rounds == 1 ? " uses" : "s use");
        std::string rate = r->keyrate > 0 ? ", at " + grouped(r->keyrate) + " keys a second" : "";
        if (r->searched) {
            snprintf(
                line, sizeof line,
                "Key search: the candidates' combinations, likeliest first, each leaving "
                "%s (2^%d keys): %s combination%s, %s keys tried in all%s "
                "(at most %s keys within the limit of 2^%d).",
                bits.c_str(), r->searchbits, grouped(static_cast<double>(r->combinations)).c_str(),
                r->combinations == 1 ? "" : "s", grouped(static_cast<double>(r->trials)).c_str(),
                rate.c_str(), grouped(r->planned).c_str(), run->searchlimit);
            std::string s = line;
            if (r->found)
                s += " The key found maps the text searched with and " +
                     std::to_string(r->checktexts - 1) +
                     " more known texts: a key that does not encrypt as the secret does would "
                     "pass them all with probability below 2^-40.";
            else
                s += " No key found: " + r->outcome + ".";
            wrapped(s, 2);
        } else {
            snprintf(line, sizeof line,
                     "Key search: the likeliest combination of the candidates leaves %s: 2^%d "
                     "keys, about %s here%s; beyond the limit of 2^%d keys "
                     "(--search-limit %d runs it).",
                     bits.c_str(), r->searchbits, duration(r->estimate).c_str(), rate.c_str(),
                     run->searchlimit, r->searchbits);
            wrapped(line, 2);
        }
    }
    if (r->found) {
        int same = keycompare(v, run, r);
        printf("Key found: %016llx (bits no round uses set to 0)\n",
               static_cast<unsigned long long>(r->key));
        printf("Secret:    %016llx: %s\n", static_cast<unsigned long long>(run->secret),
               same == 2 ? ("equal on the " + std::to_string(used) + " bits the rounds use").c_str()
               : same == 1 ? "different, but they encrypt alike"
                           : "WRONG");
    }
}

}  // namespace

int attackright(const cipherview *v, const attackrun *run, const attackresult *r)
{
    if (!r->why.empty())
        return 0;
    // A key found decides: it encrypts as the secret does, or not.
    if (r->found)
        return keycompare(v, run, r) != 0;
    // A search that found no key, or linear algebra that found none, failed.
    if (r->searched || r->method == byalgebra)
        return 0;
    // No search: the groups the attack stands on (not those that lean on them) are
    // right on the bits the texts decide.
    int kn[16][48];
    keyschedule(v, run->secret, kn);
    size_t stands = r->leaningfrom > 0 ? r->leaningfrom : r->groups.size();
    for (size_t k = 0; k < stands; k++)
        if (!groupright(&r->groups[k], kn))
            return 0;
    return 1;
}

void printreport(const cipherview *v, const attackrun *run, const attackresult *r)
{
    std::string method = methodname(r->method);
    size_t paren = method.find(" (");
    printf("desattack: %s of %d-round DES%s\n", method.substr(0, paren).c_str(), r->rounds,
           paren == std::string::npos ? "" : method.substr(paren).c_str());
    std::string differ = tablesdiffering(v);
    wrapped(std::string("Tables from ") + run->dir +
                (differ.empty() ? ": the standard's."
                                : ": differ from the standard's in " + differ + "."),
            2);
    if (run->keygiven)
        printf("Secret key: given with --key, hidden from the attacker until the end.\n");
    else
        wrapped("Secret key: drawn from seed " + std::to_string(run->seed) +
                    ", hidden from the attacker until the end.",
                2);
    for (int b = 0; b < 8; b++)
        if (v->affine[b] && r->method != byalgebra)
            wrapped("S" + std::to_string(b + 1) +
                        " is affine: every output bit is an XOR of input bits or its "
                        "complement, so any difference crosses it with probability 1 and its "
                        "linear approximations hold always or never.",
                    2);
    putchar('\n');
    // What the attack used, unless it could not begin.
    if (r->method == bydifferences && r->predicted > 0)
        printdifferential(v, r);
    else if (r->method != byalgebra)
        printlinear(v, r);
    if (!r->why.empty()) {
        wrapped("No attack: " + r->why + ".", 2);
    } else {
        printgroups(v, run, r);
        printkey(v, run, r);
    }
    double chosen = r->method == bydifferences ? 2.0 * static_cast<double>(r->texts) : 0;
    double known = (r->method == bydifferences ? 0 : static_cast<double>(r->texts)) +
                   static_cast<double>(r->extratexts);
    std::string texts;
    if (chosen > 0)
        texts = grouped(chosen) + " chosen plaintexts";
    if (known > 0)
        texts += (texts.empty() ? "" : " and ") + grouped(known) + " known";
    if (r->why.empty())
        wrapped("Texts: " + texts + "; DES runs: " + grouped(static_cast<double>(run->oracleruns)) +
                    " by the oracle, " + grouped(static_cast<double>(r->evaluations)) +
                    " by the attacker.",
                2);
    printf("Time: %.2f s\n", run->seconds);
    int right = attackright(v, run, r);
    if (!r->why.empty())
        printf("Result: no attack.\n");
    else if (r->found)
        printf("Result: %s.\n", right ? "the key was found" : "the key found is wrong");
    else if (right)
        printf("Result: the key bits recovered are right; the whole key was not searched.\n");
    else
        printf("Result: the attack failed.\n");
}

namespace {

// A JSON string: the text in quotes, with quotes, backslashes and control characters
// escaped.
std::string quoted(const std::string &text)
{
    std::string s = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20) {
            char u[8];
            snprintf(u, sizeof u, "\\u%04x", c);
            s += u;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

// v as `digits` lower-case hexadecimal digits.
std::string hex(uint64_t v, int digits)
{
    char s[20];
    snprintf(s, sizeof s, "%0*llx", digits, static_cast<unsigned long long>(v));
    return s;
}

// A JSON list of the S-boxes (1 to 8) in a set.
std::string boxarray(int boxes)
{
    std::string s = "[";
    for (int b = 0; b < 8; b++)
        if ((boxes >> b) & 1)
            s += (s.size() > 1 ? ", " : "") + std::to_string(b + 1);
    return s + "]";
}

// A JSON number.
std::string number(double x)
{
    char s[40];
    snprintf(s, sizeof s, "%.10g", x);
    return s;
}

}  // namespace

void printjson(const cipherview *v, const attackrun *run, const attackresult *r)
{
    static const char *methods[] = {"differential", "algorithm 1", "algorithm 2", "linear algebra"};
    printf("{\n  \"attack\": %s,\n  \"method\": %s,\n  \"rounds\": %d,\n",
           quoted(run->attack).c_str(), quoted(methods[r->method]).c_str(), r->rounds);
    printf("  \"tables\": %s,\n  \"tables_differing\": [", quoted(run->dir).c_str());
    std::string differ = tablesdiffering(v);
    for (size_t at = 0; !differ.empty();) {
        size_t comma = differ.find(", ", at);
        printf("%s%s", at == 0 ? "" : ", ", quoted(differ.substr(at, comma - at)).c_str());
        if (comma == std::string::npos)
            break;
        at = comma + 2;
    }
    int affine = 0;
    for (int b = 0; b < 8; b++)
        affine |= v->affine[b] << b;
    printf("],\n  \"affine_sboxes\": %s,\n", boxarray(affine).c_str());
    printf("  \"seed\": %llu,\n  \"key_given\": %s,\n", static_cast<unsigned long long>(run->seed),
           run->keygiven ? "true" : "false");
    printf("  \"characteristics\": [");
    for (size_t k = 0; k < r->characteristics.size(); k++) {
        const characteristic &c = r->characteristics[k];
        printf("%s\n    {\"input_difference\": \"%08x%08x\", \"output_difference\": "
               "\"%08x%08x\", \"probability\": %s, \"counted_sboxes\": %s,",
               k == 0 ? "" : ",", c.l0, c.r0, c.lr, c.rr, number(c.p).c_str(),
               boxarray(c.counted).c_str());
        if (k < r->kept.size())
            printf(" \"pairs_kept\": %ld,", r->kept[k]);
        printf("\n     \"rounds\": [");
        for (int i = 0; i < c.rounds; i++) {
            double p = 1;
            for (int b = 0; b < 8; b++) {
                int x = ebox(v, c.in[i], b);
                if (x != 0)
                    p *= v->ddt[b][x][sboxpart(v, c.out[i], b)] / 64.0;
            }
            printf("%s{\"in\": \"%08x\", \"out\": \"%08x\", \"probability\": %s}",
                   i == 0 ? "" : ", ", c.in[i], c.out[i], number(p).c_str());
        }
        printf("]}");
    }
    printf("%s],\n  \"approximations\": [", r->characteristics.empty() ? "" : "\n  ");
    for (size_t k = 0; k < r->trails.size(); k++) {
        const lineartrail &t = r->trails[k];
        int first = t.first;
        printf(
            "%s\n    {\"first_round\": %d, \"last_round\": %d, \"probability\": %s, \"bias\": %s,\n"
            "     \"masks\": {\"l0\": \"%08x\", \"r0\": \"%08x\", \"ln\": \"%08x\", \"rn\": "
            "\"%08x\"}, "
            "\"key_side\": %s,\n     \"sboxes\": [",
            k == 0 ? "" : ",", first, first + t.rounds - 1, number(0.5 + t.correlation / 2).c_str(),
            number(t.correlation / 2).c_str(), t.l0, t.r0, t.ln, t.rn,
            quoted(keysidetext(&t, first)).c_str());
        int n = 0;
        for (int i = 0; i < t.rounds; i++)
            for (int b = 0; b < 8; b++) {
                int a = trailinput(&t, i, b), c = sboxpart(v, t.beta[i], b);
                if (a != 0 || c != 0)
                    printf(
                        "%s{\"round\": %d, \"sbox\": %d, \"input_mask\": %d, \"output_mask\": %d, "
                        "\"ns\": %d}",
                        n++ == 0 ? "" : ", ", first + i, b + 1, a, c, v->lat[b][a][c]);
            }
        printf("]}");
    }
    printf("%s],\n", r->trails.empty() ? "" : "\n  ");
    if (!r->why.empty())
        printf("  \"no_attack\": %s,\n", quoted(r->why).c_str());
    printf("  \"predicted\": %s,\n  \"%s\": %ld,\n", number(r->predicted).c_str(),
           r->method == bydifferences ? "pairs" : "texts", r->texts);
    int kn[16][48];
    keyschedule(v, run->secret, kn);
    printf("  \"key_groups\": [");
    for (size_t k = 0; k < r->groups.size(); k++) {
        const keygroup &g = r->groups[k];
        int secret = groupvalue(&g, kn);
        printf("%s\n    {\"name\": %s, \"bits\": %zu, \"candidates\": [", k == 0 ? "" : ",",
               quoted(g.name).c_str(), g.bits.size());
        for (size_t i = 0; i < g.values.size(); i++)
            printf("%s{\"value\": %d, \"score\": %s}", i == 0 ? "" : ", ", g.values[i],
                   number(g.scores[i]).c_str());
        printf("],\n     \"chosen\": %d, \"secret\": %d, \"undetermined\": %d, \"leaning\": %s, "
               "\"right\": %s}",
               g.chosen, secret, g.undetermined,
               r->leaningfrom > 0 && k >= r->leaningfrom ? "true" : "false",
               groupright(&g, kn) ? "true" : "false");
    }
    printf("%s],\n", r->groups.empty() ? "" : "\n  ");
    if (r->method == byalgebra)
        printf("  \"rank\": %d,\n", r->rank);
    printf("  \"key_bits_used\": %d,\n", popcount64(r->used));
    if (r->searchbits >= 0)
        printf("  \"key_search\": {\"bits\": %d, \"limit_bits\": %d, \"searched\": %s, "
               "\"combinations\": %ld, \"keys_tried\": %ld, \"keys_planned\": %s, "
               "\"keys_per_second\": %s, \"estimated_seconds\": %s, \"check_texts\": %d},\n",
               r->searchbits, run->searchlimit, r->searched ? "true" : "false", r->combinations,
               r->trials, number(r->planned).c_str(), number(r->keyrate).c_str(),
               number(r->estimate).c_str(), r->checktexts);
    static const char *checks[] = {"\"wrong\"", "\"equivalent\"", "\"equal\""};
    printf("  \"key_found\": %s,\n  \"key_check\": %s,\n",
           r->found ? quoted(hex(r->key, 16)).c_str() : "null",
           r->found ? checks[keycompare(v, run, r)] : "null");
    printf("  \"secret_key\": \"%s\",\n  \"outcome\": %s,\n", hex(run->secret, 16).c_str(),
           quoted(r->outcome).c_str());
    long chosen = r->method == bydifferences ? 2 * r->texts : 0;
    long known = (r->method == bydifferences ? 0 : r->texts) + r->extratexts;
    printf("  \"texts_chosen\": %ld,\n  \"texts_known\": %ld,\n", chosen, known);
    printf("  \"des_runs_oracle\": %ld,\n  \"des_runs_attacker\": %ld,\n", run->oracleruns,
           r->evaluations);
    printf("  \"seconds\": %s,\n  \"right\": %s\n}\n", number(run->seconds).c_str(),
           attackright(v, run, r) ? "true" : "false");
}

namespace {

// The active S-boxes of each round of row k, as digits, "-" for an idle round: "5 - 5".
std::string activeboxes(const cipherview *v, const besttable *t, int k)
{
    std::string s;
    for (int i = 0; i < k; i++) {
        std::string round;
        for (int b = 0; b < 8; b++) {
            int active;
            if (t->linear) {
                const lineartrail &x = t->trails[k];
                active = trailinput(&x, i, b) != 0 || sboxpart(v, x.beta[i], b) != 0;
            } else {
                active = ebox(v, t->characteristics[k].in[i], b) != 0;
            }
            if (active)
                round += std::to_string(b + 1);
        }
        s += (i == 0 ? "" : " ") + (round.empty() ? std::string("-") : round);
    }
    return s;
}

// A row's probability: "1/2 - 1.25 x 2^-2" for a trail, "2^-9.61 (about 1/781)" for a
// characteristic.
std::string rowprobability(const besttable *t, int k)
{
    char s[64];
    if (t->linear) {
        double bias = t->trails[k].correlation / 2;
        snprintf(s, sizeof s, "1/2 %s %s", bias < 0 ? "-" : "+", power2(std::fabs(bias)).c_str());
    } else {
        double p = t->best[k];
        if (p >= 1)
            snprintf(s, sizeof s, "1");
        else
            snprintf(s, sizeof s, "2^%.2f (%s)", std::log2(p), probability(p).c_str());
    }
    return s;
}

}  // namespace

void printbest(const cipherview *v, const char *dir, const besttable *t)
{
    if (t->linear)
        wrapped("desattack: the best linear approximations of 1 to " + std::to_string(t->asked) +
                    " rounds, by Matsui's branch-and-bound search over the linear "
                    "approximation tables of the S-boxes",
                2);
    else
        wrapped("desattack: the best differential characteristics of 1 to " +
                    std::to_string(t->asked) +
                    " rounds, by a branch-and-bound search over the difference distribution "
                    "tables of the S-boxes",
                2);
    std::string differ = tablesdiffering(v);
    wrapped(std::string("Tables from ") + dir +
                (differ.empty() ? ": the standard's."
                                : ": differ from the standard's in " + differ + "."),
            2);
    for (int b = 0; b < 8; b++)
        if (v->affine[b])
            wrapped("S" + std::to_string(b + 1) +
                        (t->linear ? " is affine: each of its approximations holds always or "
                                     "never, with bias 1/2."
                                   : " is affine: every difference crosses it with probability 1."),
                    2);
    putchar('\n');
    if (t->linear)
        printf("rounds  probability          masks on L0 R0 -> L R after the last round\n");
    else
        printf("rounds  probability                  L0'R0' -> L'R' after the last round\n");
    for (int k = 1; k <= t->rounds; k++) {
        char head[120];
        if (t->linear) {
            const lineartrail &x = t->trails[k];
            snprintf(head, sizeof head, "%5d%s  %-20s %08x %08x -> %08x %08x", k,
                     t->proven[k] ? " " : "*", rowprobability(t, k).c_str(), x.l0, x.r0, x.ln,
                     x.rn);
        } else {
            const characteristic &c = t->characteristics[k];
            snprintf(head, sizeof head, "%5d%s  %-28s %08x %08x -> %08x %08x", k,
                     t->proven[k] ? " " : "*", rowprobability(t, k).c_str(), c.l0, c.r0, c.lr,
                     c.rr);
        }
        printf("%s\n", head);
        wrapped("        S-boxes, round by round: " + activeboxes(v, t, k), 33);
    }
    if (t->linear)
        wrapped("Masks as 32-bit halves of the register after IP and before inverse IP, bit 1 "
                "of the standard first; S-boxes by number, - for a round the approximation "
                "leaves idle.",
                0);
    else
        wrapped("Differences as 32-bit halves of the register after IP, bit 1 of the standard "
                "first; S-boxes by number, - for a round without a difference.",
                0);
    int all = 1;
    for (int k = 1; k <= t->rounds; k++)
        all = all && t->proven[k];
    if (t->rounds == 0)
        printf("The search found nothing in the time it had.\n");
    else if (all && t->rounds == t->asked)
        printf("Each row is the best there is: the search looked at every branch that could "
               "do\nbetter.\n");
    else
        wrapped(
            "Rows marked * are the best found before the time ran out, not proven best"
            " (--seconds gives the search more time)" +
                std::string(t->rounds < t->asked ? "; the rows after them were not reached." : "."),
            0);
    printf("Time: %.2f s\n", t->seconds);
}

void printbestjson(const cipherview *v, const char *dir, const besttable *t)
{
    printf("{\n  \"search\": %s,\n  \"tables\": %s,\n  \"tables_differing\": [",
           quoted(t->linear ? "linear" : "differential").c_str(), quoted(dir).c_str());
    std::string differ = tablesdiffering(v);
    for (size_t at = 0; !differ.empty();) {
        size_t comma = differ.find(", ", at);
        printf("%s%s", at == 0 ? "" : ", ", quoted(differ.substr(at, comma - at)).c_str());
        if (comma == std::string::npos)
            break;
        at = comma + 2;
    }
    printf("],\n  \"asked\": %d,\n  \"rows\": [", t->asked);
    for (int k = 1; k <= t->rounds; k++) {
        printf("%s\n    {\"rounds\": %d, \"proven\": %s, ", k == 1 ? "" : ",", k,
               t->proven[k] ? "true" : "false");
        if (t->linear) {
            const lineartrail &x = t->trails[k];
            printf("\"probability\": %s, \"bias\": %s, \"masks\": {\"l0\": \"%08x\", \"r0\": "
                   "\"%08x\", \"ln\": \"%08x\", \"rn\": \"%08x\"}, ",
                   number(0.5 + x.correlation / 2).c_str(), number(x.correlation / 2).c_str(), x.l0,
                   x.r0, x.ln, x.rn);
        } else {
            const characteristic &c = t->characteristics[k];
            printf("\"probability\": %s, \"input_difference\": \"%08x%08x\", "
                   "\"output_difference\": \"%08x%08x\", ",
                   number(c.p).c_str(), c.l0, c.r0, c.lr, c.rr);
        }
        printf("\"active_sboxes\": \"%s\"}", activeboxes(v, t, k).c_str());
    }
    printf("%s],\n  \"seconds\": %s\n}\n", t->rounds > 0 ? "\n  " : "", number(t->seconds).c_str());
}
