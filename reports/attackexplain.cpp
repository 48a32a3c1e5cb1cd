// desattack --explain: after the report, one pair (or one known text) worked through
// by hand in the trace's style, how the counts of the right value and of a wrong one
// build up, and a glossary of the terms the reports use. Within 80 columns.
#include <cstdio>

#include "attackwords.h"
#include "expect.h"
#include "lesson.h"

namespace {

// The n low bits of v as binary digits in groups of `group`.
std::string binary(uint64_t v, int n, int group)
{
    std::string s;
    for (int i = n - 1; i >= 0; i--) {
        s += static_cast<char>('0' + ((v >> i) & 1));
        if (i > 0 && i % group == 0)
            s += ' ';
    }
    return s;
}

// A row as the trace prints it: the label in 11 columns, then the value.
void row(const std::string &label, const std::string &value)
{
    printf("%-11s%s\n", label.c_str(), value.c_str());
}

// A 32-bit half in hexadecimal and in binary.
void halfrow(const std::string &label, uint32_t h)
{
    row(label, hexdigitstext(h, 8) + "  " + binary(h, 32, 4));
}

// A heading and the line under it.
void heading(const std::string &text)
{
    printf("\n%s\n%s\n", text.c_str(), std::string(text.size(), '-').c_str());
}

// The counts over the first pairs or texts, and where the right value leads.
void printcounts(const std::vector<checkpoint> &counts, long ahead, const char *what,
                 const std::string &rightname, const std::string &wrongname, int differential)
{
    printf("  %-8s %-24s %s\n", what, rightname.c_str(), wrongname.c_str());
    for (const checkpoint &c : counts) {
        std::string wrong = figure(c.wrong);
        if (differential && c.wrong > 0) {
            char v[40];
            snprintf(v, sizeof v, c.wrongtied > 1 ? " (%02x and %d more)" : " (%02x)", c.wrongvalue,
                     c.wrongtied - 1);
            wrong += v;
        }
        printf("  %-8s %-24s %s\n", groupedcount(static_cast<double>(c.texts)).c_str(),
               figure(c.right).c_str(), wrong.c_str());
    }
    if (ahead > 0)
        wrapline("  ", 2,
                 "From " +
                     counted(static_cast<double>(ahead), what[0] == 'p' ? "pair" : "text", what) +
                     " on, the right value leads.");
    else
        wrapline("  ", 2,
                 std::string("Within these ") + what +
                     " the right value does not lead throughout: the counts of the last ones "
                     "decide, and a tie leaves the choice to the key search.");
}

// The pair of the differential attack, through the last round at one S-box.
void explaindifferential(const reportinput *in, const pairlesson &p)
{
    const attackresult *r = in->r;
    int n = r->rounds, b = p.sbox;
    std::string sn = std::to_string(n), box = "S" + std::to_string(b + 1);
    heading("How the attack works, on one pair");
    wrapline("", 0,
             "Pair " + std::to_string(p.index + 1) +
                 " of those chosen, worked through. The attacker picks two plaintexts P and "
                 "P* whose halves after IP differ by a difference of its choosing; ' marks the "
                 "XOR of a value for the two texts, their difference; + is XOR, as in the "
                 "trace.");
    row("P", hexdigitstext(p.plain[0], 16));
    row("P*", hexdigitstext(p.plain[1], 16));
    halfrow("L0", p.l0[0]);
    halfrow("L0*", p.l0[1]);
    halfrow("L0'", p.l0[0] ^ p.l0[1]);
    halfrow("R0'", p.r0[0] ^ p.r0[1]);
    std::string why;
    if (p.characteristic < 0) {
        if (n == 1)
            why = "With one round, f in round 1 sees R0 and gives R1' + L0'.";
        else if (n == 2)
            why = "R0' = 0, so f in round 1 gives the same for both: R1' = L0'. In round 2 "
                  "f sees R1 = L2, known from the ciphertexts, and gives R2' + L1' = R2' "
                  "(L1 = R0).";
        else
            why = "R0' = 0, so f in round 1 gives the same for both texts: R1' = L0', and "
                  "L2' = R1' = L0'. In round 3, R3 = L2 + f(R2, K3) with R2 = L3: f sees "
                  "L3, known from each ciphertext, and its output difference is R3' + L2' = "
                  "R3' + L0', known from the texts alone.";
    } else {
        const characteristic &c = r->characteristics[static_cast<size_t>(p.characteristic)];
        why = "The pair was made with characteristic " + std::to_string(p.characteristic + 1) +
              " (L0'R0' " + hexdigitstext(c.l0, 8) + " " + hexdigitstext(c.r0, 8) +
              "): with probability " + probabilitytext(c.p) + " it follows it to L" +
              std::to_string(c.rounds) + "'R" + std::to_string(c.rounds) + "' " +
              hexdigitstext(c.lr, 8) + " " + hexdigitstext(c.rr, 8) + " (a right pair). Then " +
              boxlist(c.counted) + " see no difference in round " + std::to_string(n - 2) +
              ", so on their bits L" + std::to_string(n - 1) + "' = " + hexdigitstext(c.lr, 8) +
              ", and f's output difference in round " + sn + " is R" + sn + "' + L" +
              std::to_string(n - 1) +
              "' there. The filter keeps this pair: at each of those S-boxes some key "
              "explains its differences. " +
              (p.right ? "It is a right pair (the secret, revealed after the attack, shows it)."
                       : "It is a wrong pair (the secret, revealed after the attack, shows it): "
                         "no right pair was among those that count this S-box.");
    }
    wrapline("", 0, why);
    printf("The oracle's ciphertexts, inverse IP undone (R%d L%d):\n", n, n);
    row("C", hexdigitstext(p.cipher[0], 16));
    row("C*", hexdigitstext(p.cipher[1], 16));
    halfrow("L" + sn, p.ln[0]);
    halfrow("L" + sn + "*", p.ln[1]);
    halfrow("R" + sn + "'", p.rn[0] ^ p.rn[1]);
    if (p.characteristic >= 0)
        printf("L%d' as a right pair has it, on the bits of the S-boxes predicted:\n", n - 1);
    halfrow("L" + std::to_string(n - 1) + "'", p.lbefore);
    halfrow("f'", p.fout);
    wrapline("", 0,
             "f' = R" + sn + "' + L" + std::to_string(n - 1) +
                 "' is f's output difference in round " + sn +
                 "; undoing P gives each S-box's output difference. Now " + box +
                 " alone: its six input bits are E(L" + sn + ") + K" + sn + ", and K" + sn +
                 " is the same for both texts, so it cancels in the input "
                 "difference.");
    char line[400];
    snprintf(line, sizeof line, "%s  (%02x) and E(L%s*): %s  (%02x)", binary(p.e[0], 6, 6).c_str(),
             p.e[0], sn.c_str(), binary(p.e[1], 6, 6).c_str(), p.e[1]);
    row("E(L" + sn + ")", line);
    snprintf(line, sizeof line, "%s  (%02x)", binary(p.in, 6, 6).c_str(), p.in);
    row("in'", line + std::string(": the input difference of ") + box);
    snprintf(line, sizeof line, "%s    (%x)", binary(p.out, 4, 4).c_str(), p.out);
    row("out'", line + std::string(": its output difference, from f'"));
    snprintf(line, sizeof line,
             "%s's difference table gives DDT(%02x, %x) = %d: %d of the 64 inputs x make "
             "%s(x) + %s(x + %02x) = %x. So %d values k of %s's six bits of K%s make "
             "%s(E(L%s) + k) + %s(E(L%s*) + k) = %x; this pair allows just these:",
             box.c_str(), p.in, p.out, p.ddt, p.ddt, box.c_str(), box.c_str(), p.in, p.out, p.ddt,
             box.c_str(), sn.c_str(), box.c_str(), sn.c_str(), box.c_str(), sn.c_str(), p.out);
    wrapline("", 0, line);
    std::string list;
    for (int k : p.candidates) {
        char c[8];
        snprintf(c, sizeof c, "%02x", k);
        list += (list.empty() ? "" : " ") + std::string(c);
    }
    wrapline("  ", 2, list);
    int among = 0;
    for (int k : p.candidates)
        among |= k == p.secret;
    snprintf(line, sizeof line,
             "The secret's %s bits of K%s are %02x (revealed after the attack): %s's inputs "
             "E(L%s) + %02x = %02x and E(L%s*) + %02x = %02x give %x and %x, which differ by "
             "%x: %s.",
             box.c_str(), sn.c_str(), p.secret, box.c_str(), sn.c_str(), p.secret, p.secretin[0],
             sn.c_str(), p.secret, p.secretin[1], p.secretout[0], p.secretout[1],
             p.secretout[0] ^ p.secretout[1],
             among ? "the secret is among them, as it is for every right pair"
                   : "not among them, as may be for a wrong pair");
    wrapline("", 0, line);
    wrapline("", 0,
             std::string("Every pair counts the values it allows. The right value is allowed by "
                         "every right pair") +
                 (p.characteristic < 0 ? " (up to 3 rounds every pair is one)" : "") +
                 "; a wrong one only now and then, so over the pairs the right value pulls "
                 "ahead:");
    printcounts(p.counts, p.ahead, "pairs",
                "right value " + hexdigitstext(static_cast<uint64_t>(p.secret), 2),
                "best wrong value", 1);
    expectedcount e = expectedcounts(in->v, r, static_cast<size_t>(p.group));
    wrapline("  ", 2,
             "Expected over the " + counted(static_cast<double>(r->texts), "pair", "pairs") +
                 ": the right value " + (p.characteristic < 0 ? "" : "at least ") +
                 figure(e.right) + " +/- " + figure(e.rightspread) + ", a wrong one " +
                 figure(e.wrong) + " +/- " + figure(e.wrongspread) + ".");
}

// f of round 1 or N under one candidate, as a line.
std::string functionline(const functionstep &f, const std::string &name, uint32_t mask)
{
    char s[200];
    snprintf(s, sizeof s, "%s: S%d(%s + %s) = S%d(%s) = %x, f = %08x, bits [%s]: %d", name.c_str(),
             f.sbox + 1, binary(static_cast<uint64_t>(f.e), 6, 6).c_str(),
             binary(static_cast<uint64_t>(f.key), 6, 6).c_str(), f.sbox + 1,
             binary(static_cast<uint64_t>(f.e ^ f.key), 6, 6).c_str(), f.out, f.f,
             rightbits(mask, 32).c_str(), f.parity);
    return s;
}

// The known text of the linear attack through one equation's text side.
void explainlinear(const reportinput *in, const textlesson &t, size_t k)
{
    const attackresult *r = in->r;
    const lineartrail &trail = r->trails[r->method == byalgorithm2 ? k : 0];
    const keygroup &g = r->groups[k];
    std::string sn = std::to_string(r->rounds);
    int alg2 = r->method == byalgorithm2;
    heading("How the attack works, on one known text");
    double p = 0.5 + trail.correlation / 2;
    char line[400];
    snprintf(line, sizeof line,
             "The approximation says: the text side, an XOR of bits of the plaintext and the "
             "ciphertext%s, equals the key side, an XOR of round-key bits, with probability "
             "%.4f (+ is XOR). Text 1 of those known, worked through (bits numbered from 0 at "
             "the right, as Matsui numbers them):",
             alg2 ? " and of f in the rounds the approximation leaves out" : "", p);
    wrapline("", 0, line);
    wrapline("  ", 4, textsidetext(&trail, r->rounds) + " = " + keysidetext(&trail, trail.first));
    row("P", hexdigitstext(t.plain, 16));
    halfrow("PH = L0", t.l0);
    halfrow("PL = R0", t.r0);
    row("C", hexdigitstext(t.cipher, 16));
    halfrow("CH = R" + sn, t.rn);
    halfrow("CL = L" + sn, t.ln);
    printf("Each term: the half's bits under its mask, in the mask's order, and their XOR:\n");
    for (int n = 0; n < t.nterms; n++) {
        const textterm &term = t.terms[n];
        if (term.part >= firstfunction)
            continue;
        std::string bits;
        for (int i = 0; i < 32; i++)
            if ((term.mask >> i) & 1)
                bits += std::string(bits.empty() ? "" : " ") +
                        static_cast<char>('0' + ((t.halves[n] >> i) & 1));
        std::string name = termname(term.part, r->rounds) + "[" + rightbits(term.mask, 32) + "]";
        printf("  %-20s %-16s -> %d\n", name.c_str(), bits.c_str(), t.parities[n]);
    }
    if (t.hasfirst || t.haslast) {
        std::string right = valuetext(&g, t.rightvalue), wrong = valuetext(&g, t.wrongvalue);
        wrapline("", 0,
                 "The cipher functions at the ends need six key bits each: the attack tries "
                 "every value. Under the right candidate (" +
                     right + ") and under a wrong one (" + wrong + "):");
        for (int c = 0; c < 2; c++) {
            printf("  %s candidate:\n", c == 0 ? "right" : "wrong");
            if (t.hasfirst)
                wrapline("    ", 6, functionline(t.first[c], "F1(PL,K1)", trail.r0));
            if (t.haslast)
                wrapline("    ", 6,
                         functionline(t.last[c], termname(lastfunction, r->rounds), trail.ln));
            printf("    text side: %d\n", t.textside[c]);
        }
    } else {
        printf("Text side: the XOR of those, %d.\n", t.textside[0]);
    }
    if (t.hasfirst || t.haslast)
        printf("The terms without f give %d.\n", t.rest);
    if (alg2) {
        wrapline("", 0,
                 "T counts the texts whose text side is 0. Under the right candidate it lies "
                 "about N |bias| from N/2; under a wrong one f is computed wrongly and T stays "
                 "near N/2, so |T - N/2| over the texts tells them apart:");
        printcounts(t.counts, t.ahead, "texts", "|T - N/2| right", "|T - N/2| wrong", 0);
    } else {
        snprintf(line, sizeof line,
                 "With probability %s 1/2 the text side %s the key side: this text favours "
                 "key side %d. T counts the texts whose text side is 0; after all the texts the "
                 "key side most of them favour is taken.",
                 p > 0.5 ? "above" : "below", p > 0.5 ? "equals" : "differs from",
                 t.textside[0] ^ (p < 0.5));
        wrapline("", 0, line);
        printcounts(t.counts, t.ahead, "texts",
                    "favour " + std::to_string(t.rightvalue) + " (right)",
                    "favour " + std::to_string(t.wrongvalue) + " (wrong)", 0);
    }
    std::string side;
    int value = 0;
    for (int n = 0; n < t.nside; n++) {
        side += (n == 0 ? "" : ", ") + ("K" + std::to_string(t.side[n].round)) + "[" +
                std::to_string(47 - t.side[n].bit) + "] = " + std::to_string(t.sidebits[n]);
        value ^= t.sidebits[n];
    }
    wrapline("", 0,
             "The secret's key side, from its round keys (revealed after the attack): " + side +
                 ": " + std::to_string(value) + ".");
    expectedcount e = expectedcounts(in->v, r, k);
    wrapline("  ", 2,
             "Expected over the " + counted(static_cast<double>(r->texts), "text", "texts") +
                 ": the right value " + figure(e.right) + " +/- " + figure(e.rightspread) +
                 ", a wrong one " + figure(e.wrong) + " +/- " + figure(e.wrongspread) + ".");
}

// One line for each term the reports use.
void glossary()
{
    heading("Glossary");
    static const char *const terms[][2] = {
        {"'", "the XOR of a value for the two texts of a pair: their difference"},
        {"L0'R0'", "the difference of a pair's halves after IP, chosen by the attacker"},
        {"characteristic",
         "differences before and after each round, with the probability that a pair "
         "follows them all"},
        {"DDT(x', y')", "of the 64 inputs x to an S-box, how many give S(x) + S(x + x') = y'"},
        {"right pair", "a pair that follows the characteristic; a wrong pair does not"},
        {"the filter",
         "drops the pairs no key can explain at the S-boxes the characteristic predicts; a "
         "right pair always passes"},
        {"candidate", "a value of key bits that the pairs or texts count"},
        {"NS(a, c)",
         "of the 64 inputs x to an S-box, how many make the XOR of x's bits under a and "
         "S(x)'s under c 0 (32: no bias)"},
        {"bias", "the probability of an approximation minus 1/2"},
        {"text side", "the XOR of the plaintext's and ciphertext's bits an approximation takes"},
        {"key side", "the XOR of round-key bits it equals, with that probability"},
        {"PH PL CH CL", "the plaintext's halves L0 R0 after IP, the ciphertext's R(N) L(N) before "
                        "inverse IP"},
        {"[7,18,24]", "bits of a half or of f, numbered from 0 at the right (Matsui's way)"},
        {"F1(PL,K1)[m]", "the bits m of f in round 1, computed from PL under a candidate"},
        {"T", "the number of texts whose text side is 0"},
        {"|T - N/2|", "how far T lies from half the N texts: far under the right key"},
        {"Algorithm 1", "Matsui's: the key side from the majority of the text sides"},
        {"Algorithm 2",
         "Matsui's: every candidate for the S-box key bits of rounds 1 and N, ranked "
         "by |T - N/2|"},
        {"key search", "the key bits left, tried a key at a time on one known text"},
        {"affine", "an S-box whose every output bit is an XOR of input bits (or its complement)"},
    };
    for (const auto &t : terms) {
        std::string label = "  " + std::string(t[0]) + " ";
        if (label.size() < 17)
            label.resize(17, ' ');
        wrapline(label, 17, t[1]);
    }
}

}  // namespace

void printexplanation(const cipherview *v, const attackrun *run, const attackresult *r,
                      const attackverdict *j, const firsttexts *t)
{
    const reportinput in = {v, run, r, j};
    if (!attackwasmade(r) || r->groups.empty()) {
        heading("How the attack works");
        wrapline("", 0,
                 attackwasmade(r) ? "Every S-box is affine: the key comes from one text by "
                                    "linear algebra, as said above; there are no counts to "
                                    "follow."
                                  : "No attack was made, so there is no pair or text to work "
                                    "through; the report says why.");
    } else if (r->method == bydifferences) {
        pairlesson p;
        if (differentiallesson(v, r, j, t, &p))
            explaindifferential(&in, p);
        else
            wrapline("", 0,
                     r->structures > 0
                         ? "\nThis attack's pairs come from structures, every plaintext of one "
                           "half paired with every one of the other, and its key bits are "
                           "counted jointly; --explain works through a pair made one by one, as "
                           "the attacks of up to 6 rounds make them."
                         : "\nNo pair the attack counted at S-box 1 to work through.");
    } else {
        for (size_t k = 0; k < r->groups.size() && k < 1; k++) {
            textlesson l;
            if (linearlesson(v, r, j, t, k, &l))
                explainlinear(&in, l, k);
        }
    }
    glossary();
}
