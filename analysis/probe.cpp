// desprobe's findings: every check on the tables read, the random samples spread over
// the cores, and the verdict.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "parallel.h"
#include "probe.h"
#include "sboxes.h"
#include "standard.h"
#include "text.h"

void keydigits(unsigned long long k, char *text) { snprintf(text, 17, "%016llx", k); }

void bitsdigits(const int *bits, char *text)
{
    unsigned long long k = 0;
    for (int j = 0; j < 64; j++)
        k = k << 1 | static_cast<unsigned long long>(bits[j] & 1);
    keydigits(k, text);
}

double mean(long long sum, long long n)
{
    return n > 0 ? static_cast<double>(sum) / static_cast<double>(n) : 0.0;
}

double sacdistance(const samplesums *s, int i, int j)
{
    double d = mean(s->sac[i][j], s->samples) - 0.5;
    return d < 0 ? -d : d;
}

double sacmax(const samplesums *s)
{
    double m = 0;
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 64; j++)
            m = std::max(m, sacdistance(s, i, j));
    return m;
}

// The samples, in as many contiguous ranges as there are cores, each range measured on
// copies of the tables of its own, with these tables in full and with the standard's.
static void measure(probefacts *f)
{
    long long parts = std::min<long long>(std::min(corecount(), 16), std::max(1LL, f->samples));
    std::vector<samplesums> sums(static_cast<size_t>(2 * parts));
    parallel(static_cast<int>(parts), [f, parts, &sums](int part) {
        long long first = f->samples * part / parts, last = f->samples * (part + 1) / parts;
        destables e = f->e, standard = f->standard;
        samplesclear(&sums[static_cast<size_t>(2 * part)]);
        samplesclear(&sums[static_cast<size_t>(2 * part + 1)]);
        samplesmeasure(&e, f->seed, first, last - first, 1, &sums[static_cast<size_t>(2 * part)]);
        samplesmeasure(&standard, f->seed, first, last - first, 0,
                       &sums[static_cast<size_t>(2 * part + 1)]);
    });
    samplesclear(&f->these);
    samplesclear(&f->standardsums);
    for (long long part = 0; part < parts; part++) {
        samplesadd(&f->these, &sums[static_cast<size_t>(2 * part)]);
        samplesadd(&f->standardsums, &sums[static_cast<size_t>(2 * part + 1)]);
    }
    f->cipheraffine = f->these.samples > 0 && f->these.affine == f->these.samples;
}

// Append a sentence to the verdict, with a blank before it when it is not the first.
static void addsentence(probefacts *f, const char *sentence)
{
    size_t used = strlen(f->verdict);
    snprintf(f->verdict + used, sizeof f->verdict - used, "%s%s", used > 0 ? " " : "", sentence);
}

// Names of the S-boxes for which flag[b] is set, "S1, S3", into text.
static void boxnames(const int *flag, char *text, size_t size)
{
    int boxes[8], n = 0;
    for (int b = 0; b < 8; b++)
        if (flag[b])
            boxes[n++] = b + 1;
    listtext(boxes, n, "S", text, size);
}

// What matters most in the findings, most important first, each a clause that follows
// "A working cipher, but" or "Also,"; returns how many (at most `most`).
static int problems(const probefacts *f, char (*out)[200], int most)
{
    int n = 0;
    char names[64];
    auto add = [&](const char *text) {
        if (n < most)
            snprintf(out[n], sizeof out[n], "%s", text);
        n++;
    };
    char text[200];
    if (f->cipheraffine)
        add("the whole cipher is affine: E(a) xor E(b) xor E(c) = E(a xor b xor c) under "
            "every key, so linear algebra solves it.");
    int flag[8];
    for (int b = 0; b < 8; b++)
        flag[b] = f->boxes[b].affine;
    if (f->naffine > 0) {
        boxnames(flag, names, sizeof names);
        snprintf(text, sizeof text,
                 "%s %s affine: each output bit is an XOR of input bits and a constant, the "
                 "worst an S-box can be.",
                 names, f->naffine == 1 ? "is" : "are");
        add(text);
    }
    if (f->weak.nused < 56) {
        snprintf(text, sizeof text,
                 "only %d key bits reach the round keys (the standard's: 56), so a search of "
                 "2^%d keys finds the key.",
                 f->weak.nused, f->weak.nused);
        add(text);
    }
    if (f->puse.ntwice > 0)
        add("P is not a permutation: some S-box output bits never reach the next round.");
    if (f->euse.nnever > 0)
        add("E leaves out bits of R, which then never reach an S-box.");
    int rows = 0;
    for (int b = 0; b < 8; b++) {
        flag[b] = 0;
        for (int r = 0; r < 4; r++)
            flag[b] |= f->rowuse[b][r].ntwice > 0;
        rows += flag[b];
    }
    if (rows > 0) {
        boxnames(flag, names, sizeof names);
        snprintf(text, sizeof text, "rows of %s are not permutations of 0 to 15.", names);
        add(text);
    }
    for (int v = 0, collide = 0; v < 16 && !collide; v++)
        for (int w = v + 1; w < 16 && !collide; w++)
            if (f->forms[0][v] == f->forms[0][w]) {
                collide = 1;
                add("two values share a 4-bit form in cyfuni.dat, so the S-boxes lose an "
                    "output value.");
            }
    if (f->pc2use.ntwice > 0)
        add("PC-2 picks a bit of C and D twice, so each round key carries fewer key bits.");
    if (f->pc1use.ntwice > 0)
        add("PC-1 picks a key bit twice, so C and D carry fewer key bits.");
    if (f->npc1parity > 0) {
        snprintf(text, sizeof text,
                 "PC-1 picks parity bit %d, which a DES key sets only to make its byte odd.",
                 f->pc1parity[0]);
        add(text);
    }
    if (f->weak.weak > f->standardweak.weak || f->weak.pairs > f->standardweak.pairs) {
        snprintf(text, sizeof text,
                 "%llu weak keys and %llu semi-weak pairs (the standard's: 4 and 6).", f->weak.weak,
                 f->weak.pairs);
        add(text);
    }
    int criteria = 0;
    for (int b = 0; b < 8; b++) {
        flag[b] = 0;
        for (int c = 0; c < criterioncount; c++)
            flag[b] |= !f->boxes[b].criteria[c].holds;
        criteria += flag[b];
    }
    if (criteria > 0) {
        boxnames(flag, names, sizeof names);
        snprintf(text, sizeof text, "%s %s the S-box design criteria (section 3).", names,
                 criteria == 1 ? "fails some of" : "fail some of");
        add(text);
    }
    for (int v = 0; v < 16; v++)
        if (f->forms[1][v] != v) {
            add("the 4-bit forms in hex.dat are not the binary forms of 0 to 15, so the "
                "programs read typed digits as other bits.");
            break;
        }
    return n;
}

// The verdict: the standard's tables, decryption that does not invert encryption, or
// what matters most in a working cipher, and the next thing if there is one.
static void judge(probefacts *f)
{
    char found[2][200];
    int n = problems(f, found, 2);
    f->verdict[0] = 0;
    char text[300];
    if (!f->inverts) {
        snprintf(text, sizeof text, "Decryption does not invert encryption: %s",
                 f->ipuse.ntwice > 0    ? "IP is not a permutation."
                 : f->ipmuse.ntwice > 0 ? "inverse IP is not a permutation."
                                        : "inverse IP is not the inverse of IP.");
        addsentence(f, text);
        if (n > 0) {
            snprintf(text, sizeof text, "Also, %s", found[0]);
            addsentence(f, text);
        }
        return;
    }
    if (n == 0) {
        if (f->standardtables) {
            addsentence(f, "These are the standard DES tables.");
        } else {
            char names[200];
            differingtables(&f->e, names, sizeof names);
            snprintf(text, sizeof text,
                     "A working cipher with tables other than the standard's (%s); every check "
                     "of this report holds.",
                     names);
            addsentence(f, text);
        }
        return;
    }
    snprintf(text, sizeof text, "A working cipher, but %s", found[0]);
    addsentence(f, text);
    if (n > 1) {
        snprintf(text, sizeof text, "Also, %s", found[1]);
        addsentence(f, text);
    }
}

// Sections 1 and 2: the tables against the standard's, and their structure.
static void examinetables(probefacts *f)
{
    f->standardtables = 1;
    for (int t = 0; t < tablecount; t++) {
        f->differences[t] = tabledifferences(&f->e, f->hexinbin, t);
        f->standardtables = f->standardtables && f->differences[t] == 0;
    }
    const destables *e = &f->e;
    valuesused(e->ip, 64, 1, 64, &f->ipuse);
    valuesused(e->ipinverse, 64, 1, 64, &f->ipmuse);
    valuesused(e->p, 32, 1, 32, &f->puse);
    valuesused(e->pc1, 56, 1, 64, &f->pc1use);
    valuesused(e->pc2, 48, 1, 56, &f->pc2use);
    valuesused(e->expansion, 48, 1, 32, &f->euse);
    for (int b = 0; b < 8; b++)
        for (int r = 0; r < 4; r++) {
            int row[16];
            for (int c = 0; c < 16; c++)
                row[c] = e->sboxes[c][r][b];
            valuesused(row, 16, 0, 15, &f->rowuse[b][r]);
        }
    f->npc1parity = 0;
    for (int j = 0; j < 56; j++)
        if (e->pc1[j] % 8 == 0) {
            int seen = 0;
            for (int k = 0; k < f->npc1parity; k++)
                seen |= f->pc1parity[k] == e->pc1[j];
            if (!seen)
                f->pc1parity[f->npc1parity++] = e->pc1[j];
        }
    std::sort(f->pc1parity, f->pc1parity + f->npc1parity);
    f->inverts = ipinverts(e->ip, e->ipinverse, &f->ipfirst, &f->ipwrong);
    f->witness = roundtripwitness(&f->e, f->wblock, f->wkey, f->wencrypted, f->wback);
    formvalues(e->forms, f->forms[0]);
    formvalues(f->hexinbin, f->forms[1]);
    roundkeysources(&f->e, f->src);
    findweakkeys(f->src, &f->weak);
    int standardsrc[16][48];
    roundkeysources(&f->standard, standardsrc);
    findweakkeys(standardsrc, &f->standardweak);
}

void probe(probefacts *f, long long samples, unsigned long long seed)
{
    f->samples = samples;
    f->seed = seed;
    standardstate(&f->standard);
    examinetables(f);
    int standardsbox[8][64];
    sboxvalues(f->e.sboxes, f->e.forms, f->sbox);
    sboxvalues(f->standard.sboxes, f->standard.forms, standardsbox);
    f->naffine = 0;
    for (int b = 0; b < 8; b++) {
        sboxexamine(f->sbox[b], &f->boxes[b]);
        sboxexamine(standardsbox[b], &f->standardboxes[b]);
        f->naffine += f->boxes[b].affine;
    }
    measure(f);
    judge(f);
}
