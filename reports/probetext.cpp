// desprobe's report: sections 1 to 6, every line within 80 columns.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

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

// The entries (1-based) of a table that hold value v, as "entries 1 and 2".
static void sayentries(line *l, const int *table, int n, int v)
{
    int at[64], k = 0;
    for (int j = 0; j < n && k < 64; j++)
        if (table[j] == v)
            at[k++] = j + 1;
    say(l, k == 1 ? "entry " : "entries ");
    saylist(l, at, k);
}

// Values used twice (with their entries) and never, as "58 twice (entries 1 and 2);
// never 50".
static void sayuse(line *l, const int *table, int n, const valueuse *u, const char *nevertext)
{
    for (int i = 0; i < u->ntwice; i++) {
        say(l, "%s%d more than once (", i > 0 ? ", " : "", u->twice[i]);
        sayentries(l, table, n, u->twice[i]);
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

// Section 1: each table as the standard, or its entries that differ.
static void section1(const probefacts *f)
{
    puts("1. Against the standard's tables (FIPS PUB 46-3)");
    for (int t = 0; t < tablecount; t++) {
        const tableinfo *info = &tableinfos[t];
        if (f->differences[t] == 0) {
            printf("   %-26s as the standard\n", info->name);
            continue;
        }
        printf("   %-26s %d %s from the standard's:\n", info->name, f->differences[t],
               f->differences[t] == 1 ? "entry differs" : "entries differ");
        int mine[64], theirs[64], shown = 0;
        tableentries(&f->e, f->hexinbin, t, mine);
        standardentries(t, theirs);
        for (int i = 0; i < info->size; i++) {
            if (mine[i] == theirs[i])
                continue;
            if (shown == 4) {
                printf("      and %d more\n", f->differences[t] - shown);
                break;
            }
            int base = info->fromzero ? 0 : 1;
            if (t >= tablebits)
                printf("      entry %d (value %d, bit %d): the standard's %d, this file's %d\n",
                       i + 1, i / 4, i % 4 + 1, theirs[i], mine[i]);
            else
                printf("      entry %d (row %d, column %d): the standard's %d, this file's %d\n",
                       i + 1, i / info->columns + base, i % info->columns + base, theirs[i],
                       mine[i]);
            shown++;
        }
    }
}

// The parity bits 8, 16, ..., 64.
static int isparity(int b) { return b % 8 == 0; }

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
    // PC-1: 56 distinct bits and no parity bit.
    int nonparity[64], nn = 0;
    for (int i = 0; i < f->pc1use.nnever; i++)
        if (!isparity(f->pc1use.never[i]))
            nonparity[nn++] = f->pc1use.never[i];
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
            say(&l, "%spicks the parity bit%s ", f->pc1use.ntwice > 0 ? "; it " : "",
                f->npc1parity == 1 ? "" : "s");
            saylist(&l, f->pc1parity, f->npc1parity);
        }
        if (nn > 0) {
            say(&l, "; it never picks key bit%s ", nn == 1 ? "" : "s");
            saylist(&l, nonparity, nn);
        }
    }
    point(holds, &l);

    // PC-2: 48 distinct bits of C and D, and the ones it leaves out.
    l = {};
    valueuse standardpc2;
    valuesused(f->standard.pc2, 48, 1, 56, &standardpc2);
    if (f->pc2use.ntwice == 0) {
        say(&l, "PC-2 picks 48 distinct bits of C and D; it leaves out ");
        saylist(&l, f->pc2use.never, f->pc2use.nnever);
    } else {
        say(&l, "PC-2 picks ");
        valueuse twice = f->pc2use;
        twice.nnever = 0;
        sayuse(&l, e->pc2, 48, &twice, "");
        int distinct = 56 - f->pc2use.nnever;
        say(&l, ": %d distinct bit%s of C and D; it leaves out ", distinct,
            distinct == 1 ? "" : "s");
        saylist(&l, f->pc2use.never, f->pc2use.nnever);
        int dropped[64], nd = 0;
        for (int i = 0; i < f->pc2use.nnever; i++) {
            int standardleaves = 0;
            for (int k = 0; k < standardpc2.nnever; k++)
                standardleaves |= standardpc2.never[k] == f->pc2use.never[i];
            if (!standardleaves)
                dropped[nd++] = f->pc2use.never[i];
        }
        if (nd > 0) {
            say(&l, "; the standard's PC-2 picks ");
            saylist(&l, dropped, nd);
            say(&l, ", which %s here", nd == 1 ? "is dropped" : "are dropped");
        }
    }
    point(f->pc2use.ntwice == 0, &l);

    // The key bits no round key uses: the effective key length.
    l = {};
    int unused[64], nu = 0, onlyparity = 1;
    for (int b = 0; b < 64; b++)
        if (!f->weak.used[b]) {
            unused[nu++] = b + 1;
            onlyparity = onlyparity && isparity(b + 1);
        }
    holds = onlyparity && f->weak.nused == 56;
    if (nu == 0) {
        say(&l, "every key bit reaches a round key, the parity bits too: an effective key of "
                "64 bits");
    } else {
        say(&l, "key bit%s no round key uses: ", nu == 1 ? "" : "s");
        saylist(&l, unused, nu);
        say(&l, "%s: an effective key of %d bit%s", holds ? " (the parity bits)" : "",
            f->weak.nused, f->weak.nused == 1 ? "" : "s");
    }
    point(holds, &l);
}

// Whether the 4-bit forms of cyfuni.dat (0) or hex.dat (1) are the binary forms.
static void formspoint(const probefacts *f, int which)
{
    line l = {};
    const char *file = which == 0 ? "cyfuni.dat" : "hex.dat";
    const int *form = f->forms[which];
    int holds = 1;
    for (int v = 0; v < 16; v++)
        holds = holds && form[v] == v;
    if (holds) {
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
    point(holds, &l);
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

// Section 2: the structure, point by point.
static void section2(const probefacts *f)
{
    const destables *e = &f->e;
    puts("2. Structure");
    permutationpoint("IP", e->ip, 64, &f->ipuse);
    permutationpoint("inverse IP", e->ipinverse, 64, &f->ipmuse);
    line l = {};
    if (f->inverts) {
        say(&l, "inverse IP undoes IP, so decryption inverts encryption");
    } else {
        int i = f->ipfirst, v = e->ip[i];
        say(&l,
            "inverse IP does not undo IP: IP takes bit %d to position %d, so entry %d of "
            "inverse IP should be %d; it is %d (%d position%s wrong). Decryption does not "
            "invert encryption",
            v, i + 1, v, i + 1, e->ipinverse[v - 1], f->ipwrong, f->ipwrong == 1 ? "" : "s");
        if (f->witness) {
            char b[17], k[17], c[17], back[17];
            bitsdigits(f->wblock, b);
            bitsdigits(f->wkey, k);
            bitsdigits(f->wencrypted, c);
            bitsdigits(f->wback, back);
            say(&l, ": block %s under key %s encrypts to %s, which decrypts to %s", b, k, c, back);
        }
    }
    point(f->inverts, &l);
    permutationpoint("P", e->p, 32, &f->puse);
    keypoints(f);

    l = {};
    if (f->euse.nnever == 0) {
        say(&l, "E uses every bit of R");
    } else {
        say(&l, "E never uses bit%s ", f->euse.nnever == 1 ? "" : "s");
        saylist(&l, f->euse.never, f->euse.nnever);
        say(&l, " of R");
    }
    point(f->euse.nnever == 0, &l);

    l = {};
    int rowsok = 1;
    for (int b = 0; b < 8; b++)
        for (int r = 0; r < 4; r++)
            rowsok = rowsok && f->rowuse[b][r].ntwice == 0;
    if (rowsok) {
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
    point(rowsok, &l);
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
            "the whole cipher is affine: E(a) xor E(b) xor E(c) = E(a xor b xor c) for every "
            "one of %lld random triples under their keys%s",
            f->these.samples, f->naffine == 8 ? ", as it must with every S-box affine" : "");
    else
        say(&l,
            "the whole cipher is not affine: E(a) xor E(b) xor E(c) = E(a xor b xor c) "
            "held for %lld of %lld random triples under their keys",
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
    puts("     S-4 inputs that differ in one bit give outputs that differ in two or more");
    puts("     S-5 inputs that differ in the two middle bits only: outputs differ in two");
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

// The SAC picture: one character per 2 x 2 pairs (block bits, result bits), the
// largest distance of the four.
static void sacpicture(const samplesums *s)
{
    printwrapped("   ", 3,
                 "Each character: the largest distance of 2 x 2 pairs (rows: block bits flipped, "
                 "columns: result bits): . below 0.1, o below 0.25, O below 0.45, # 0.45 or more "
                 "(the bit almost never or almost always changes).");
    printf("          %-8d%-8d%-8d%d\n", 1, 17, 33, 49);
    for (int r = 0; r < 32; r++) {
        printf("   %2d-%-2d  ", 2 * r + 1, 2 * r + 2);
        for (int c = 0; c < 32; c++) {
            double d = 0;
            for (int i = 2 * r; i < 2 * r + 2; i++)
                for (int j = 2 * c; j < 2 * c + 2; j++)
                    d = d > sacdistance(s, i, j) ? d : sacdistance(s, i, j);
            putchar(d < 0.1 ? '.' : d < 0.25 ? 'o' : d < 0.45 ? 'O' : '#');
        }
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
    printwrapped(
        "   ", 3,
        "The mean number of differing bits of L R (64 bits) after each round, these tables "
        "beside the standard's:");
    puts("           one block bit flipped      one key bit flipped (not a parity bit)");
    puts("   round     these    standard          these    standard");
    long long n = 64 * t->samples, ns = 64 * s->samples;
    for (int r = 0; r < 17; r++) {
        char label[8];
        snprintf(label, sizeof label, r < 16 ? "%d" : "result", r + 1);
        printf("  %6s  %8.2f  %10.2f     %10.2f  %10.2f\n", label, mean(t->plainbits[r], n),
               mean(s->plainbits[r], ns), mean(t->keybits[r], t->samples),
               mean(s->keybits[r], s->samples));
    }
    l = {};
    say(&l,
        "Strict avalanche: a flipped block bit should change each result bit half the time. "
        "The largest distance of the frequency from 1/2 over the 64 x 64 pairs: %.3f (the "
        "standard's: %.3f, about what chance gives with %lld samples).",
        sacmax(t), sacmax(s), f->samples);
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
        keydigits(keys[i], a);
        printf(i % 4 == 0 ? "      %s" : " %s", a);
        if (i % 4 == 3 || i == n - 1)
            putchar('\n');
    }
}

// Section 5: the weak and semi-weak keys, counted and listed.
static void section5(const probefacts *f)
{
    const weakkeys *w = &f->weak;
    puts("5. Weak and semi-weak keys of these tables");
    line l = {};
    saycount(&l, w->weak, w->weakbits);
    say(&l, " weak key%s (the standard's: %llu), ", w->weak == 1 ? "" : "s", f->standardweak.weak);
    say(&l,
        "%llu semi-weak pair%s (the standard's: %llu), counted over the %d key bits that "
        "reach a round key; the other bits are 0, or 1 where that gives a byte odd parity.",
        w->pairs, w->pairs == 1 ? "" : "s", f->standardweak.pairs, w->nused);
    printwrapped("   ", 3, l.text);
    if (w->nweaklist > 0) {
        puts("   Weak keys (all sixteen round keys equal):");
        printkeys(w->weaklist, w->nweaklist);
    }
    if (w->npairlist > 0) {
        puts("   Semi-weak pairs (the round keys of one are those of the other, reversed):");
        char a[17], b[17];
        for (int i = 0; i < w->npairlist; i++) {
            keydigits(w->pairlist[i][0], a);
            keydigits(w->pairlist[i][1], b);
            printf(i % 2 == 0 ? "      %s %s" : "    %s %s", a, b);
            if (i % 2 == 1 || i == w->npairlist - 1)
                putchar('\n');
        }
    }
    if (w->palindromic > 0) {
        l = {};
        say(&l,
            "%llu key%s whose round keys read the same in reverse order though they "
            "are not all equal (K1 = K16, K2 = K15, ...): encrypting twice under one gives "
            "the block back",
            w->palindromic, w->palindromic == 1 ? "" : "s");
        say(&l, w->npalindromiclist > 0 ? ":" : ".");
        printwrapped("   ", 3, l.text);
        printkeys(w->palindromiclist, w->npalindromiclist);
    }
    if (w->weak > 64 || w->pairs > 64)
        printwrapped("   ", 3, "(Keys are written out when there are at most 64 of a kind.)");
}

void printreport(const probefacts *f)
{
    line l = {};
    say(&l, "What the table files in %s make of DES", f->folder);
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
    printwrapped("   ", 3, f->verdict);
}
