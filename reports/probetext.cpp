// desprobe's report: sections 1 to 6, every line within 80 columns; the findings of
// analysis/ put into words.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "bits.h"
#include "probereport.h"
#include "text.h"

// A growing line of text.
struct line {
    char text[2048];
    size_t used;
};

// Append to the line as printf would print. A C variadic function, so that the compiler
// checks every format against its arguments.
static void say(line *l, const char *format, ...) __attribute__((format(printf, 2, 3)));
// NOLINTNEXTLINE(cert-dcl50-cpp): checked as printf's formats are, see above
static void say(line *l, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintf(l->text + l->used, sizeof l->text - l->used, format, args);
    va_end(args);
    if (n > 0)
        l->used = strlen(l->text);
}

// A list of numbers as listtext writes it.
static void saylist(line *l, const int *v, int n, const char *prefix = "")
{
    char text[1024];
    listtext(v, n, prefix, text, sizeof text);
    say(l, "%s", text);
}

// A noun for n things and the list: "bit 5", "bits 5 and 7".
static void saynamed(line *l, const char *noun, const int *v, int n, const char *prefix = "")
{
    say(l, "%s%s ", noun, n == 1 ? "" : "s");
    saylist(l, v, n, prefix);
}

// The entries of a table, from 1, as "entry 1" or "entries 1 and 2".
static void saynamedentries(line *l, const int *at, int k)
{
    say(l, k == 1 ? "entry " : "entries ");
    saylist(l, at, k);
}

// Values used twice (with their entries) and never, as "58 more than once (entries 1
// and 2); it never holds 50".
static void sayuse(line *l, const int *table, int n, const valueuse *u, const char *nevertext)
{
    for (int i = 0; i < u->ntwice; i++) {
        int at[64], k = 0;
        for (int j = 0; j < n && k < 64; j++)
            if (table[j] == u->twice[i])
                at[k++] = j + 1;
        say(l, "%s%d more than once (", i > 0 ? ", " : "", u->twice[i]);
        saynamedentries(l, at, k);
        say(l, ")");
    }
    if (u->nnever > 0) {
        say(l, "; %s ", nevertext);
        saylist(l, u->never, u->nnever);
    }
}

// A structure point: "holds" or "fails" and what it says, wrapped.
static void point(int holds, const line *l)
{
    char text[2100];
    snprintf(text, sizeof text, "%s %s", holds ? "holds" : "fails", l->text);
    printwrapped("   ", 9, text);
}

// Section 1: each table as the standard, or every entry that differs.
static void section1(const probefacts *f)
{
    puts("1. Against the standard's tables (FIPS PUB 46-3)");
    for (int t = 0; t < tablecount; t++) {
        const tableinfo *info = &tableinfos[t];
        int n = f->differences[t];
        if (n == 0) {
            printf("   %-26s as the standard\n", info->name);
            continue;
        }
        printf("   %-26s %d %s from the standard's:\n", info->name, n,
               n == 1 ? "entry differs" : "entries differ");
        for (int i = 0; i < n; i++) {
            const entrydifference *d = &f->differing[t][i];
            printf("      entry %d (%s %d, %s %d): the standard's %d, this file's %d\n", d->entry,
                   t >= tablebits ? "value" : "row", d->row, t >= tablebits ? "bit" : "column",
                   d->column, d->standard, d->file);
        }
    }
}

// Whether a table is a permutation of 1 to n, or which values it repeats and misses.
static void permutationpoint(const char *name, const int *table, int n, const valueuse *u)
{
    line l = {};
    if (u->ntwice == 0) {
        say(&l, "%s is a permutation of 1 to %d", name, n);
    } else {
        say(&l, "%s is not a permutation: it holds ", name);
        sayuse(&l, table, n, u, "it never holds");
    }
    point(u->ntwice == 0, &l);
}

// The key bits: what PC-1 and PC-2 pick, and the key bits no round key uses.
static void keypoints(const probefacts *f)
{
    const destables *e = &f->e;
    line l = {};
    int holds = f->pc1use.ntwice == 0 && f->npc1parity == 0;
    if (holds) {
        say(&l, "PC-1 picks 56 distinct key bits and no parity bit (8, 16, ..., 64)");
    } else {
        say(&l, "PC-1 ");
        if (f->pc1use.ntwice > 0) {
            say(&l, "picks ");
            valueuse twice = f->pc1use;
            twice.nnever = 0;
            sayuse(&l, e->pc1, 56, &twice, "");
        }
        if (f->npc1parity > 0) {
            say(&l, "%spicks the ", f->pc1use.ntwice > 0 ? "; it " : "");
            saynamed(&l, "parity bit", f->pc1parity, f->npc1parity);
        }
        if (f->npc1missing > 0) {
            say(&l, "; it never picks ");
            saynamed(&l, "key bit", f->pc1missing, f->npc1missing);
        }
    }
    point(holds, &l);

    // PC-2: 48 distinct bits of C and D, and the ones it leaves out.
    l = {};
    if (f->pc2use.ntwice == 0) {
        say(&l, "PC-2 picks 48 distinct bits of C and D; it leaves out ");
        saylist(&l, f->pc2use.never, f->pc2use.nnever);
    } else {
        say(&l, "PC-2 picks ");
        valueuse twice = f->pc2use;
        twice.nnever = 0;
        sayuse(&l, e->pc2, 48, &twice, "");
        say(&l, ": %d distinct bit%s of C and D; it leaves out ", f->pc2distinct,
            f->pc2distinct == 1 ? "" : "s");
        saylist(&l, f->pc2use.never, f->pc2use.nnever);
        if (f->npc2dropped > 0) {
            say(&l, "; the standard's PC-2 picks ");
            saylist(&l, f->pc2dropped, f->npc2dropped);
            say(&l, ", which %s here", f->npc2dropped == 1 ? "is dropped" : "are dropped");
        }
    }
    point(f->pc2use.ntwice == 0, &l);

    // The key bits no round key uses: the effective key length.
    l = {};
    holds = f->onlyparityunused;
    if (f->nunused == 0) {
        say(&l, "every key bit reaches a round key, the parity bits too: an effective key of "
                "64 bits");
    } else {
        say(&l, "key bit%s no round key uses: ", f->nunused == 1 ? "" : "s");
        saylist(&l, f->unused, f->nunused);
        say(&l, "%s: an effective key of %d bit%s", holds ? " (the parity bits)" : "", f->nused,
            f->nused == 1 ? "" : "s");
    }
    point(holds, &l);
}

// Whether the 4-bit forms of cyfuni.dat (0) or hex.dat (1) are the binary forms.
static void formspoint(const probefacts *f, int which)
{
    line l = {};
    const char *file = which == 0 ? "cyfuni.dat" : "hex.dat";
    const int *form = f->forms[which];
    if (f->formsok[which]) {
        say(&l, "the 4-bit forms in %s are the binary forms of 0 to 15", file);
    } else {
        say(&l, "the 4-bit forms in %s are not the binary forms of 0 to 15:", file);
        // Each form that a value holds in place of its own, with every value holding it.
        int told = 0;
        for (int x = 0; x < 16; x++) {
            int values[16], n = 0, wrong = 0;
            for (int v = 0; v < 16; v++)
                if (form[v] == x) {
                    values[n++] = v;
                    wrong |= v != x;
                }
            if (!wrong)
                continue;
            say(&l, "%s", told++ > 0 ? "; " : " ");
            saylist(&l, values, n);
            say(&l, " %s %d%d%d%d%s", n == 1 ? "reads" : "read", x >> 3, x >> 2 & 1, x >> 1 & 1,
                x & 1, n > 1 ? ", so they collide" : "");
        }
    }
    point(f->formsok[which], &l);
}

// An affine S-box's output bits as XORs of its input bits x1 to x6 and a constant.
static void sayaffine(line *l, const int *s)
{
    int constant, coefficients[4];
    affineform(s, &constant, coefficients);
    for (int t = 0; t < 4; t++) {
        say(l, "%sy%d =", t > 0 ? ", " : "", t + 1);
        int terms = 0;
        for (int i = 0; i < 6; i++)
            if (coefficients[t] >> (5 - i) & 1)
                say(l, "%s x%d", terms++ > 0 ? " xor" : "", i + 1);
        if ((constant >> (3 - t) & 1) || terms == 0)
            say(l, "%s %d", terms > 0 ? " xor" : "", constant >> (3 - t) & 1);
    }
}

// Whether inverse IP undoes IP; when it does not, why, the fix where there is one, and
// a block that does not come back.
static void inversepoint(const probefacts *f)
{
    const destables *e = &f->e;
    line l = {};
    if (f->inverts) {
        say(&l, "inverse IP undoes IP, so decryption inverts encryption");
        point(1, &l);
        return;
    }
    if (f->ipfixentry == 0) {
        say(&l, "no inverse IP can undo IP: IP repeats ");
        saynamed(&l, "bit", f->ipuse.twice, f->ipuse.ntwice);
        say(&l, " and loses ");
        saynamed(&l, "bit", f->ipuse.never, f->ipuse.nnever);
        say(&l, ", which no round sees. Decryption does not invert encryption");
    } else {
        say(&l,
            "inverse IP does not undo IP: IP takes bit %d to position %d, so entry %d of "
            "inverse IP should be %d; it is %d (%d position%s wrong). Decryption does not "
            "invert encryption",
            f->ipfixentry, f->ipfixvalue, f->ipfixentry, f->ipfixvalue,
            e->ipinverse[f->ipfixentry - 1], f->ipwrong, f->ipwrong == 1 ? "" : "s");
    }
    if (f->witness) {
        char b[17], k[17], c[17], back[17];
        hexdigits(f->wblock, 64, b);
        hexdigits(f->wkey, 64, k);
        hexdigits(f->wencrypted, 64, c);
        hexdigits(f->wback, 64, back);
        say(&l, ": block %s under key %s encrypts to %s, which decrypts to %s", b, k, c, back);
    }
    point(0, &l);
}

// Section 2: the structure, point by point.
static void section2(const probefacts *f)
{
    const destables *e = &f->e;
    puts("2. Structure");
    permutationpoint("IP", e->ip, 64, &f->ipuse);
    permutationpoint("inverse IP", e->ipinverse, 64, &f->ipmuse);
    inversepoint(f);
    permutationpoint("P", e->p, 32, &f->puse);
    keypoints(f);

    line l = {};
    if (f->euse.nnever == 0) {
        say(&l, "E uses every bit of R");
    } else {
        say(&l, "E never uses ");
        saynamed(&l, "bit", f->euse.never, f->euse.nnever);
        say(&l, " of R");
    }
    point(f->euse.nnever == 0, &l);

    l = {};
    if (f->rowsok) {
        say(&l, "every row of S1 to S8 is a permutation of 0 to 15");
    } else {
        say(&l, "rows that are not permutations of 0 to 15:");
        int more = 0, shown = 0;
        for (int b = 0; b < 8; b++)
            for (int r = 0; r < 4; r++) {
                const valueuse *u = &f->rowuse[b][r];
                if (u->ntwice == 0)
                    continue;
                if (shown == 4) {
                    more++;
                    continue;
                }
                say(&l, "%s S%d row %d holds ", shown > 0 ? ";" : "", b + 1, r);
                saylist(&l, u->twice, u->ntwice);
                say(&l, " more than once and never ");
                saylist(&l, u->never, u->nnever);
                shown++;
            }
        if (more > 0)
            say(&l, "; and %d more row%s", more, more == 1 ? "" : "s");
    }
    point(f->rowsok, &l);
    formspoint(f, 0);
    formspoint(f, 1);

    l = {};
    if (f->naffine == 0) {
        say(&l, "no S-box is affine");
    } else {
        // Boxes with the same values once, together.
        int told[8] = {}, groups = 0;
        for (int b = 0; b < 8; b++) {
            if (!f->boxes[b].affine || told[b])
                continue;
            int boxes[8], n = 0;
            for (int b2 = b; b2 < 8; b2++)
                if (memcmp(f->sbox[b2], f->sbox[b], sizeof f->sbox[b]) == 0) {
                    told[b2] = 1;
                    boxes[n++] = b2 + 1;
                }
            say(&l, "%s", groups++ > 0 ? "; " : "");
            saylist(&l, boxes, n, "S");
            say(&l, " %s affine: ", n == 1 ? "is" : "are");
            sayaffine(&l, f->sbox[b]);
        }
        say(&l, " (x1 to x6 the input bits, y1 to y4 the output bits)");
    }
    point(f->naffine == 0, &l);

    l = {};
    if (f->cipheraffine)
        say(&l,
            "the whole cipher is affine: Enc(a) xor Enc(b) xor Enc(c) = Enc(a xor b xor c) "
            "for every one of %lld random triples under their keys (Enc: encryption)%s",
            f->these.samples, f->naffine == 8 ? ", as it must with every S-box affine" : "");
    else
        say(&l,
            "the whole cipher is not affine: Enc(a) xor Enc(b) xor Enc(c) = Enc(a xor b xor "
            "c) held for %lld of %lld random triples under their keys (Enc: encryption)",
            f->these.affine, f->these.samples);
    point(!f->cipheraffine, &l);
}

// A criterion's counter-example, as a student can check it in the S-box's table.
static void saycounter(line *l, int c, const criterioncheck *k, const int *s)
{
    auto bits6 = [l](int x) {
        for (int t = 5; t >= 0; t--)
            say(l, "%d", x >> t & 1);
    };
    auto bits4 = [l](int y) {
        for (int t = 3; t >= 0; t--)
            say(l, "%d", y >> t & 1);
    };
    if (c == criterionpairs) {
        say(l, "input difference ");
        bits6(k->x);
        say(l, ": %d of the 32 pairs give output difference ", k->n);
        bits4(k->y);
        return;
    }
    say(l, "inputs ");
    bits6(k->x);
    say(l, " and ");
    bits6(k->y);
    say(l, " give ");
    bits4(s[k->x]);
    say(l, " and ");
    bits4(s[k->y]);
}

// Section 3: one line per S-box beside the standard's, then the counter-examples.
static void section3(const probefacts *f)
{
    puts("3. The S-boxes, the standard's figures in brackets");
    printwrapped(
        "   ", 3,
        "DDT max: the largest entry of the difference distribution table outside the zero "
        "input difference (of 64). Zeros: its zero entries there (of 1008). LAT max: the "
        "largest |NS(a,b) - 32| of the linear approximation table for nonzero masks. S-3 "
        "to S-7: the design criteria (Coppersmith, IBM J. Res. Dev. 1994), + holds, - fails:");
    puts("     S-3 each row is a permutation of 0 to 15");
    puts("     S-4 inputs that differ in exactly one bit give outputs that differ in at");
    puts("         least two bits");
    puts("     S-5 inputs that differ in exactly the two middle bits give outputs that");
    puts("         differ in at least two bits");
    puts("     S-6 inputs that differ in the first two bits and agree in the last two");
    puts("         never give the same output");
    puts("     S-7 for each nonzero input difference, at most 8 of the 32 pairs share an");
    puts("         output difference");
    puts("\n         DDT max     Zeros       LAT max      S-3 S-4 S-5 S-6 S-7");
    for (int b = 0; b < 8; b++) {
        const sboxfacts *x = &f->boxes[b], *s = &f->standardboxes[b];
        printf("   S%d    %2d (%2d)     %3d (%3d)   %2d (%2d)     ", b + 1, x->ddtmax, s->ddtmax,
               x->ddtzeros, s->ddtzeros, x->latmax, s->latmax);
        for (int c = 0; c < criterioncount; c++)
            printf(c < criterioncount - 1 ? " %c  " : " %c\n", x->criteria[c].holds ? '+' : '-');
    }
    // Each counter-example once, with every box that fails the criterion with it.
    int told[8][criterioncount] = {};
    for (int b = 0; b < 8; b++)
        for (int c = 0; c < criterioncount; c++) {
            const criterioncheck *k = &f->boxes[b].criteria[c];
            if (k->holds || told[b][c])
                continue;
            int boxes[8], n = 0;
            for (int b2 = b; b2 < 8; b2++) {
                const criterioncheck *k2 = &f->boxes[b2].criteria[c];
                if (!k2->holds && k2->x == k->x && k2->y == k->y && k2->n == k->n &&
                    f->sbox[b2][k->x] == f->sbox[b][k->x] &&
                    f->sbox[b2][k->y] == f->sbox[b][k->y]) {
                    told[b2][c] = 1;
                    boxes[n++] = b2 + 1;
                }
            }
            line l = {};
            saylist(&l, boxes, n, "S");
            say(&l, " %s %s: ", n == 1 ? "fails" : "fail", criterionnames[c]);
            saycounter(&l, c, k, f->sbox[b]);
            printwrapped("   ", 5, l.text);
        }
}

// A figure with its standard error, as precise as the error allows: the error to one
// significant digit and the mean to the same decimal place ("32.08 +- 0.09"); the mean
// alone, to two places, when there is no error to give.
static void figuretext(samplefigure x, char *text, size_t size)
{
    if (x.error < 0) {
        snprintf(text, size, "%.2f", x.mean);
        return;
    }
    int places = 2;
    if (x.error > 0) {
        places = -static_cast<int>(floor(log10(x.error)));
        if (floor(x.error * pow(10, places) + 0.5) >= 10)  // 0.0996 is 0.1, not 0.10
            places--;
        places = places < 0 ? 0 : places > 6 ? 6 : places;
    }
    snprintf(text, size, "%.*f +- %.*f", places, x.mean, places, x.error);
}

// The SAC picture: one character per 2 x 2 pairs (block bits, result bits).
static void sacpicture(const samplesums *s)
{
    line l = {};
    say(&l,
        "Each character: the largest distance of 2 x 2 pairs (rows: block bits flipped, "
        "columns: result bits): . within %.3f, o beyond it but below 0.25, O below 0.45, # "
        "0.45 or more (the bit almost never or almost always changes).",
        sacthreshold(s->samples));
    printwrapped("   ", 3, l.text);
    printf("          %-8d%-8d%-8d%d\n", 1, 17, 33, 49);
    static const char marks[] = ".oO#";
    for (int r = 0; r < 32; r++) {
        printf("   %2d-%-2d  ", 2 * r + 1, 2 * r + 2);
        for (int c = 0; c < 32; c++)
            putchar(marks[sacmark(s, r, c)]);
        putchar('\n');
    }
}

// Section 4: round trips, the avalanche round by round, the strict avalanche criterion.
static void section4(const probefacts *f)
{
    const samplesums *t = &f->these, *s = &f->standardsums;
    printf("4. Behaviour over %lld random blocks and keys (seed %llu)\n", f->samples, f->seed);
    line l = {};
    say(&l, "Round trips: %lld of %lld blocks come back from encrypting and decrypting.",
        t->roundtrips, t->samples);
    printwrapped("   ", 3, l.text);
    l = {};
    say(&l,
        "The mean number of differing bits of L R (64 bits) after each round, with its "
        "standard error (+-%s), these tables beside the standard's. The key bit flipped is "
        "one of the %d that reach a round key%s.",
        f->samples < 2 ? ": one sample gives none" : "", f->nused,
        f->onlyparityunused ? " (not a parity bit)" : "");
    printwrapped("   ", 3, l.text);
    puts("               one block bit flipped                 one key bit flipped");
    puts("   round          these         standard             these         standard");
    for (int r = 0; r < 17; r++) {
        char label[8], figures[4][40];
        snprintf(label, sizeof label, r < 16 ? "%d" : "result", r + 1);
        figuretext(blockflipfigure(t, r), figures[0], sizeof figures[0]);
        figuretext(blockflipfigure(s, r), figures[1], sizeof figures[1]);
        figuretext(keyflipfigure(t, r), figures[2], sizeof figures[2]);
        figuretext(keyflipfigure(s, r), figures[3], sizeof figures[3]);
        printf("  %6s  %15s  %15s    %15s  %15s\n", label, figures[0], figures[1], figures[2],
               figures[3]);
    }
    l = {};
    say(&l,
        "Strict avalanche: a flipped block bit should change each result bit half the time. "
        "The largest distance of the frequency from 1/2 over the 64 x 64 pairs: %.3f (the "
        "standard's: %.3f). With %lld samples a frequency of 1/2 has a standard error of "
        "%.3f; a pair is marked when its distance passes four of them (%.3f), which chance "
        "does about once in 16,000 pairs: %d marked (the standard's: %d).",
        sacmax(t), sacmax(s), f->samples, sacerror(f->samples), sacthreshold(f->samples),
        sacmarked(t), sacmarked(s));
    printwrapped("   ", 3, l.text);
    sacpicture(t);
}

// A count, with its power of two when it is large.
static void saycount(line *l, unsigned long long n, int bits)
{
    say(l, "%llu", n);
    if (n > 1000000 && (n & (n - 1)) == 0)
        say(l, " (2^%d)", bits);
}

// Keys in hexadecimal, four to a line.
static void printkeys(const unsigned long long *keys, int n)
{
    char a[17];
    for (int i = 0; i < n; i++) {
        numberdigits(keys[i], a);
        printf(i % 4 == 0 ? "      %s" : " %s", a);
        if (i % 4 == 3 || i == n - 1)
            putchar('\n');
    }
}

// Section 5: the weak keys, the involution keys and the semi-weak pairs, counted and
// listed.
static void section5(const probefacts *f)
{
    const weakkeys *w = &f->weak, *s = &f->standardweak;
    puts("5. Weak and semi-weak keys of these tables");
    line l = {};
    say(&l,
        "Counted over the %d key %s a round key; the other bits are 0, or 1 where that gives "
        "a byte odd parity.",
        w->nused, w->nused == 1 ? "bit that reaches" : "bits that reach");
    printwrapped("   ", 3, l.text);

    l = {};
    saycount(&l, w->weak, w->weakbits);
    say(&l, " weak key%s (the standard's: %llu): all sixteen round keys are equal.",
        w->weak == 1 ? "" : "s", s->weak);
    printwrapped("   ", 3, l.text);
    printkeys(w->weaklist, w->nweaklist);

    l = {};
    saycount(&l, w->palindromic, w->selfbits);
    say(&l,
        " involution key%s (the standard's: %llu): K1 = K16, K2 = K15, ..., K8 = K9, the "
        "round keys not all equal.",
        w->palindromic == 1 ? "" : "s", s->palindromic);
    printwrapped("   ", 3, l.text);
    printkeys(w->palindromiclist, w->npalindromiclist);

    l = {};
    say(&l,
        "%llu semi-weak pair%s (the standard's: %llu): the round keys of one are those of "
        "the other in reverse order.",
        w->pairs, w->pairs == 1 ? "" : "s", s->pairs);
    printwrapped("   ", 3, l.text);
    char a[17], b[17];
    for (int i = 0; i < w->npairlist; i++) {
        numberdigits(w->pairlist[i][0], a);
        numberdigits(w->pairlist[i][1], b);
        printf(i % 2 == 0 ? "      %s %s" : "    %s %s", a, b);
        if (i % 2 == 1 || i == w->npairlist - 1)
            putchar('\n');
    }
    if (w->weak > 64 || w->palindromic > 64 || w->pairs > 64)
        printwrapped("   ", 3, "(Keys are written out when there are at most 64 of a kind.)");
    printwrapped("   ", 3,
                 f->inverts ? "Under a weak or an involution key decryption is encryption: "
                              "encrypting twice gives the block back; so does encrypting under "
                              "one key of a semi-weak pair and then under the other."
                            : "Decryption does not invert encryption under these tables, so "
                              "encrypting twice under one of these keys does not give the "
                              "block back either.");
}

// A finding of the verdict in words: a clause that follows "A working cipher, but",
// "Decryption does not invert encryption:" or "Also,".
static void sayfinding(line *l, const finding *x)
{
    int one = x->nvalues == 1;
    const char *s = one ? "" : "s";
    switch (x->kind) {
    case findingipnotpermutation:
    case findingipmnotpermutation:
        say(l, "%s is not a permutation: it repeats ",
            x->kind == findingipnotpermutation ? "IP" : "inverse IP");
        saynamed(l, "bit", x->values, x->nvalues);
        say(l, " and loses ");
        saynamed(l, "bit", x->lost, x->nlost);
        say(l, "%s", x->kind == findingipnotpermutation ? ", so no inverse IP can undo it." : ".");
        break;
    case findingipmnotinverse:
        say(l,
            "inverse IP is not the inverse of IP: entry %llu of inverse IP should be %llu; it "
            "is %llu (%llu position%s wrong, section 2).",
            x->numbers[1], x->numbers[2], x->numbers[3], x->numbers[0],
            x->numbers[0] == 1 ? "" : "s");
        break;
    case findingcipheraffine:
        say(l,
            "the whole cipher is affine: Enc(a) xor Enc(b) xor Enc(c) = Enc(a xor b xor c) held "
            "on every one of %llu random triples (Enc: encryption under one key), so linear "
            "algebra solves it.",
            x->numbers[0]);
        break;
    case findingsboxaffine:
        saylist(l, x->boxes, x->nboxes, "S");
        say(l,
            " %s affine: each output bit is an XOR of input bits and a constant, the worst an "
            "S-box can be.",
            x->nboxes == 1 ? "is" : "are");
        break;
    case findingfewkeybits:
        say(l, "only %llu key bit%s the round keys (the standard's: %llu), so a search of ",
            x->numbers[0], x->numbers[0] == 1 ? " reaches" : "s reach", x->standard[0]);
        if (x->numbers[0] <= 16) {
            char keys[32];
            grouped(1ULL << x->numbers[0], keys, sizeof keys);
            say(l, "%s keys finds the key.", keys);
        } else {
            say(l, "2^%llu keys finds the key.", x->numbers[0]);
        }
        break;
    case findingpnotpermutation:
        say(l, "P is not a permutation: it repeats ");
        saynamed(l, "bit", x->values, x->nvalues);
        say(l, " and loses ");
        saynamed(l, "bit", x->lost, x->nlost);
        say(l, ", so %s of the S-box output never %s the next round.",
            x->nlost == 1 ? "that bit" : "those bits", x->nlost == 1 ? "reaches" : "reach");
        break;
    case findingeleavesbits:
        say(l, "E leaves out ");
        saynamed(l, "bit", x->values, x->nvalues);
        say(l, " of R, which then never %s an S-box.", one ? "reaches" : "reach");
        break;
    case findingsboxrows:
        say(l, "rows of ");
        saylist(l, x->boxes, x->nboxes, "S");
        say(l, " are not permutations of 0 to 15.");
        break;
    case findingformscollide:
        say(l, "the values ");
        saylist(l, x->values, x->nvalues);
        say(l, " share 4-bit forms in cyfuni.dat, so the S-boxes lose output values.");
        break;
    case findingpc2repeats:
        say(l, "PC-2 picks ");
        saynamed(l, "bit", x->values, x->nvalues);
        say(l,
            " of C and D more than once, so each round key carries %llu distinct bit%s of them, "
            "not 48.",
            x->numbers[0], x->numbers[0] == 1 ? "" : "s");
        break;
    case findingpc1repeats:
        say(l, "PC-1 picks ");
        saynamed(l, "key bit", x->values, x->nvalues);
        say(l, " more than once, so C and D carry fewer key bits.");
        break;
    case findingpc1parity:
        say(l, "PC-1 picks ");
        saynamed(l, "parity bit", x->values, x->nvalues);
        say(l, ", which a DES key sets only to make %s odd.", one ? "its byte" : "their bytes");
        break;
    case findingmoreweakkeys:
        say(l,
            "these tables have %llu weak key%s, %llu involution key%s and %llu semi-weak pair%s "
            "(the standard's: %llu, %llu and %llu; section 5).",
            x->numbers[0], x->numbers[0] == 1 ? "" : "s", x->numbers[1],
            x->numbers[1] == 1 ? "" : "s", x->numbers[2], x->numbers[2] == 1 ? "" : "s",
            x->standard[0], x->standard[1], x->standard[2]);
        break;
    case findingcriteria:
        saylist(l, x->boxes, x->nboxes, "S");
        say(l, " %s some of the S-box design criteria (section 3).",
            x->nboxes == 1 ? "fails" : "fail");
        break;
    case findinghexforms:
        say(l,
            "the 4-bit forms in hex.dat are not the binary forms of 0 to 15, so the programs "
            "read the typed digit%s ",
            s);
        saylist(l, x->values, x->nvalues);
        say(l, " as other bits.");
        break;
    default:
        break;
    }
}

int verdictsentence(const probefacts *f, int i, char *text, size_t size)
{
    const probeverdict *v = &f->verdict;
    if (v->kind == verdictstandard || v->kind == verdictothertables) {
        if (i > 0)
            return 0;
        if (v->kind == verdictstandard) {
            snprintf(text, size, "These are the standard DES tables.");
        } else {
            char names[200];
            differingtables(&f->e, names, sizeof names);
            snprintf(text, size,
                     "A working cipher with tables other than the standard's (%s); every check "
                     "of this report holds.",
                     names);
        }
        return 1;
    }
    if (i >= v->nfindings)
        return 0;
    line l = {};
    say(&l, "%s",
        i > 0                      ? "Also, "
        : v->kind == verdictbroken ? "Decryption does not invert encryption: "
                                   : "A working cipher, but ");
    sayfinding(&l, &v->findings[i]);
    snprintf(text, size, "%s", l.text);
    return 1;
}

void printreport(const probefacts *f)
{
    char folder[sizeof f->folder];
    safetext(f->folder, folder, sizeof folder);
    line l = {};
    say(&l, "What the table files in %s make of DES", folder);
    printwrapped("", 0, l.text);
    putchar('\n');
    section1(f);
    putchar('\n');
    section2(f);
    putchar('\n');
    section3(f);
    putchar('\n');
    section4(f);
    putchar('\n');
    section5(f);
    putchar('\n');
    puts("6. Verdict");
    char sentence[800];
    for (int i = 0; verdictsentence(f, i, sentence, sizeof sentence); i++)
        printwrapped("   ", 3, sentence);
}
