// destrace's output: the trace of a run and two runs compared round by round, both
// read from records of the engine, as rows of a table.
#include <stdio.h>

#include "keyfacts.h"
#include "output.h"
#include "text.h"
#include "trace.h"
#include "tracerows.h"
#include "values.h"
#include "weakkeys.h"

// The number of bits in which two vectors of n bits differ.
static int differingbits(const int *a, const int *b, int n)
{
    int d = 0;
    for (int j = 0; j < n; j++)
        d += a[j] != b[j];
    return d;
}

// The words on a key, true for the tables loaded (e, the tables the run was recorded
// with): whether each byte has odd parity and which key bits the round keys leave out,
// whether it is a weak or semi-weak key of these tables, whether the tables are the
// standard's.
static void printkeywords(const int *key, const destables *e)
{
    static keyfacts f;
    findkeyfacts(e, key, &f);
    char list[400], text[600];
    if (f.neven == 0 && f.parityunused) {
        puts("Parity: odd in every byte, as a DES key should have it; the parity bits (the");
        puts("        last bit of each byte) are ignored.");
    } else if (f.parityunused) {
        fputs(f.neven == 1 ? "Parity: even in byte " : "Parity: even in bytes ", stdout);
        for (int i = 0; i < f.neven; i++)
            printf(i == 0 ? "%d" : i < f.neven - 1 ? ", %d" : " and %d", f.even[i]);
        puts(" (a DES key has odd parity in");
        puts("        every byte); the parity bits, the last of each byte, are ignored.");
    } else {
        // These tables leave out other key bits than the parity bits: say which.
        listtext(f.even, f.neven, "", list, sizeof list);
        if (f.neven == 0)
            snprintf(text, sizeof text, "odd in every byte, as a DES key should have it.");
        else
            snprintf(text, sizeof text,
                     "even in byte%s %s (a DES key has odd parity in every byte).",
                     f.neven == 1 ? "" : "s", list);
        printwrapped("Parity: ", 8, text);
        listtext(f.unused, f.nunused, "", list, sizeof list);
        if (f.nunused == 0)
            snprintf(
                text, sizeof text,
                "none: every key bit reaches a round key of these tables, the parity bits too.");
        else
            snprintf(text, sizeof text, "key bit%s %s reach%s no round key of these tables.",
                     f.nunused == 1 ? "" : "s", list, f.nunused == 1 ? "es" : "");
        printwrapped("Unused: ", 8, text);
    }

    char other[17];
    hexdigits(f.partner, 64, other);
    const char *what = f.deskey ? "DES key" : "key of these tables";
    if (f.deskey && f.inverts && f.kind == keyweak) {
        puts("Weak:   a weak DES key: all sixteen round keys are the same, so");
        puts("        encrypting twice gives the block back.");
    } else if (f.deskey && f.inverts && f.kind == keysemiweak) {
        printf("Weak:   a semi-weak DES key: encrypting under it and then under %s\n"
               "        gives the block back.\n",
               other);
    } else if (f.deskey && f.kind == keyordinary) {
        puts("Weak:   not one of the 4 weak or 12 semi-weak DES keys.");
    } else {
        // Only what holds: the round trips only when inverse IP undoes IP.
        if (f.kind == keyweak)
            snprintf(text, sizeof text, "a weak %s: all sixteen round keys are the same%s", what,
                     f.inverts ? ", so encrypting twice gives the block back." : ".");
        else if (f.kind == keysemiweak && f.inverts)
            snprintf(text, sizeof text,
                     "a semi-weak %s: encrypting under it and then under %s gives the block back.",
                     what, other);
        else if (f.kind == keysemiweak)
            snprintf(text, sizeof text,
                     "a semi-weak %s: its round keys are those of %s in reverse order.", what,
                     other);
        else if (f.kind == keypalindromic)
            snprintf(text, sizeof text,
                     "its round keys under these tables read the same in reverse order (K1 = K16, "
                     "K2 = K15, ...)%s",
                     f.inverts ? ", so encrypting twice gives the block back." : ".");
        else
            snprintf(text, sizeof text,
                     "not one of the %llu weak or %llu semi-weak keys of these tables.", f.weak,
                     f.semiweak);
        printwrapped("Weak:   ", 8, text);
    }

    if (f.ndiffering == 0)
        snprintf(text, sizeof text, "the standard's.");
    else
        snprintf(text, sizeof text, "differ from the standard's in %s (desprobe shows how).%s",
                 f.differing,
                 f.inverts ? "" : " Decryption does not invert encryption under them.");
    printwrapped("Tables: ", 8, text);
}

// A value of the record as a row, under its own name.
static void addnamed(tracetable *t, const desrecord *r, valueid v)
{
    char name[16];
    valuename(r, v, name, sizeof name);
    addvalue(t, name, valuebits(r, v), valuesize(v.kind), valuegroup(v.kind));
}

// PC-1's C0 and D0.
static void addpc1(tracetable *t, const desrecord *r)
{
    addtext(t, "\nKey schedule: PC-1 selects C0 and D0, each round shifts them left, PC-2");
    addtext(t, "selects the round key from C and D.");
    addnamed(t, r, {keyhalfc, 0, 0});
    addnamed(t, r, {keyhalfd, 0, 0});
}

// Key schedule round n (1 to rounds): its shifts, Cn, Dn and Kn.
static void addkeyround(tracetable *t, const desrecord *r, int n)
{
    int shifts = ksshifts(n - 1);
    if (r->decrypt)
        addtext(t, "Round %d: %d left shift%s; in decryption K%d is used by round %d", n, shifts,
                shifts == 1 ? "" : "s", n, r->rounds + 1 - n);
    else
        addtext(t, "Round %d: %d left shift%s", n, shifts, shifts == 1 ? "" : "s");
    addnamed(t, r, {keyhalfc, n, 0});
    addnamed(t, r, {keyhalfd, n, 0});
    addnamed(t, r, {roundkey, n, 0});
}

// IP's L0 and R0.
static void addip(tracetable *t, const desrecord *r)
{
    addtext(t, "\nIP: the initial permutation of the block.");
    addnamed(t, r, {blockhalfl, 0, 0});
    addnamed(t, r, {blockhalfr, 0, 0});
}

// Round n (1 to rounds): E, the round key, each S-box, P, the new halves.
static void addround(tracetable *t, const desrecord *r, int n)
{
    const desround *d = &r->round[n - 1];
    int i = n - 1;
    addtext(t, "\nRound %d with K%d: L%d = R%d, R%d = L%d + f(R%d,K%d), where + is xor", n, d->key,
            n, i, n, i, i, d->key);
    addnamed(t, r, {expandedhalf, n, 0});
    addnamed(t, r, {roundkey, d->key, 0});
    addnamed(t, r, {keyedexpansion, n, 0});
    for (int b = 0; b < 8; b++)
        addsbox(t, d, b);
    addnamed(t, r, {sboxoutput, n, 0});
    addnamed(t, r, {roundfunction, n, 0});
    addnamed(t, r, {blockhalfl, n, 0});
    addnamed(t, r, {blockhalfr, n, 0});
}

// The exchange of the halves and inverse IP.
static void addfinal(tracetable *t, const desrecord *r)
{
    addtext(t, "\nThe halves exchanged: the preoutput R%d L%d.", r->rounds, r->rounds);
    addnamed(t, r, {preoutputblock, 0, 0});
    addtext(t, "\nInverse IP: the result.");
    addnamed(t, r, {resultblock, 0, 0});
}

void printheading(const char *title, const desrecord *r)
{
    tracetable t;
    t.count = 0;
    const char *direction = r->decrypt ? "decrypting" : "encrypting";
    if (r->rounds < 16)
        addtext(&t, "%s: %s, %d round%s (DES has 16)", title, direction, r->rounds,
                r->rounds == 1 ? "" : "s");
    else
        addtext(&t, "%s: %s", title, direction);
    addvalue(&t, r->decrypt ? "Ciphertext" : "Plaintext", r->block, 64, 4);
    addvalue(&t, "Key", r->key, 64, 4);
    printrows(&t);
}

void printtrace(const desrecord *r, const valueselection *sel, const destables *e)
{
    printheading("DES trace", r);
    printkeywords(r->key, e);

    tracetable t;
    t.count = 0;
    if (sel->round > 0) {
        // The key schedule round that makes the round's key, and the round.
        int n = sel->round, k = r->round[n - 1].key;
        if (k == 1) {
            addpc1(&t, r);
        } else {
            addtext(&t, "\nKey schedule: C%d and D%d, which round %d shifts.", k - 1, k - 1, k);
            addnamed(&t, r, {keyhalfc, k - 1, 0});
            addnamed(&t, r, {keyhalfd, k - 1, 0});
        }
        addkeyround(&t, r, k);
        if (n == 1) {
            addip(&t, r);
        } else {
            addtext(&t, "\nThe halves after round %d.", n - 1);
            addnamed(&t, r, {blockhalfl, n - 1, 0});
            addnamed(&t, r, {blockhalfr, n - 1, 0});
        }
        addround(&t, r, n);
    } else {
        addpc1(&t, r);
        for (int n = 1; n <= r->rounds; n++)
            addkeyround(&t, r, n);
        if (!sel->keys) {
            addip(&t, r);
            for (int n = 1; n <= r->rounds; n++)
                addround(&t, r, n);
            addfinal(&t, r);
        }
    }
    printrows(&t);
}

// A row of the avalanche table: its label, the two values, the bits differing.
static void avalancherow(const char *label, const int *a, const int *b)
{
    char x[17], y[17];
    hexdigits(a, 64, x);
    hexdigits(b, 64, y);
    printf("%-8s%s   %s   %2d\n", label, x, y, differingbits(a, b, 64));
}

void printavalanche(const desrecord *a, const desrecord *b, const destables *e)
{
    const desrecord *runs[2] = {a, b};
    char x[17], y[17];
    int blockbits = differingbits(a->block, b->block, 64),
        keybits = differingbits(a->key, b->key, 64);
    printf("DES avalanche: %s %s under %s", a->decrypt ? "decrypting" : "encrypting",
           blockbits ? "two blocks" : "one block", keybits ? "two keys" : "one key");
    if (a->rounds < 16)
        printf(", %d round%s (DES has 16)", a->rounds, a->rounds == 1 ? "" : "s");
    putchar('\n');
    for (int run = 0; run < 2; run++) {
        hexdigits(runs[run]->block, 64, x);
        hexdigits(runs[run]->key, 64, y);
        printf("  run %c: block %s  key %s\n", "AB"[run], x, y);
    }
    printf("  they differ in %d bit%s of the block and %d of the key\n", blockbits,
           blockbits == 1 ? "" : "s", keybits);
    printf("\nRow 0: the %s as given; IP: L0 R0 after IP; 1 to %d: L R after each round.\n",
           blockbits ? "blocks" : "block", a->rounds);
    puts("\nround   run A              run B              bits differing");
    avalancherow("    0", a->block, b->block);
    avalancherow("   IP", a->lr[0], b->lr[0]);
    for (int row = 1; row <= a->rounds; row++) {
        char label[16];
        snprintf(label, sizeof label, "%5d", row);
        avalancherow(label, a->lr[row], b->lr[row]);
    }
    avalancherow("result", a->result, b->result);
    // Keys that differ only where no round key looks make the same runs: say so.
    static keyfacts f;
    findkeyfacts(e, a->key, &f);
    if (!blockbits && differunused(&f, a->key, b->key)) {
        char list[200], text[400];
        int differ[64], n = 0;
        for (int j = 0; j < 64; j++)
            if (a->key[j] != b->key[j])
                differ[n++] = j + 1;
        listtext(differ, n, "", list, sizeof list);
        snprintf(text, sizeof text,
                 "the keys differ only in key bit%s %s, which no round key uses%s: the round keys "
                 "are the same, and so are the runs.",
                 n == 1 ? "" : "s", list, f.parityunused ? " (the parity bits)" : "");
        putchar('\n');
        printwrapped("Note: ", 6, text);
    }
}
