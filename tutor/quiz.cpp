// The quiz: the values of a run asked one at a time.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "check.h"
#include "quiz.h"
#include "textline.h"
#include "tracerows.h"

// Whether the quiz asks for v: the S-box output is asked box by box, and a selection
// keeps the key schedule, or one round and the key schedule round that makes its key.
static int asked(const desrecord *r, const traceselection *sel, valueid v)
{
    if (v.kind == vals)
        return 0;
    int key = v.kind == valc || v.kind == vald || v.kind == valk;
    if (sel->keys)
        return key;
    if (sel->round > 0) {
        if (key)
            return v.n == r->round[sel->round - 1].key;
        return valuestep(r, v) == 17 + sel->round;
    }
    return 1;
}

// Print entries `from` to `to` - 1 of a table of 1-based positions, 16 to a line.
static void printentries(const char *what, const int *table, int from, int to)
{
    printf("  %s:\n", what);
    for (int j = from; j < to; j++)
        printf("%s%3d%s", (j - from) % 16 == 0 ? "  " : "", table[j],
               (j - from) % 16 == 15 || j == to - 1 ? "\n" : "");
}

// An S-box's table, row by row.
static void printsbox(const destables *e, int b)
{
    printf("  S%d:     ", b + 1);
    for (int c = 0; c < 16; c++)
        printf("%3d", c);
    putchar('\n');
    for (int row = 0; row < 4; row++) {
        printf("  row %d   ", row);
        for (int c = 0; c < 16; c++)
            printf("%3d", e->sboxes[c][row][b]);
        putchar('\n');
    }
}

// What the person needs for v: the values it is made from and the table it uses.
static void shownext(const destables *e, const desrecord *r, valueid v)
{
    char name[16];
    valuename(r, v, name, sizeof name);
    tracetable t;
    t.count = 0;
    valueid in[2];
    int count = valueinputs(r, v, in);
    if (count == 0)
        addvalue(&t,
                 v.kind <= valk ? "Key"
                 : r->decrypt   ? "Ciphertext"
                                : "Plaintext",
                 v.kind <= valk ? r->key : r->block, 64, 4);
    for (int j = 0; j < count; j++) {
        char inname[16];
        valuename(r, in[j], inname, sizeof inname);
        addvalue(&t, inname, valuebits(r, in[j]), valuesize(in[j].kind), valuegroup(in[j].kind));
    }
    printf("\nNext: %s, %d bits, made from\n", name, valuesize(v.kind));
    printrows(&t);
    switch (v.kind) {
    case valc:
    case vald:
        if (v.n == 0)
            printentries(v.kind == valc ? "PC-1, its first 28 entries"
                                        : "PC-1, its last 28 entries",
                         e->pc1, v.kind == valc ? 0 : 28, v.kind == valc ? 28 : 56);
        else
            printf("  shifted left %d place%s\n", ksshifts(v.n - 1),
                   ksshifts(v.n - 1) == 1 ? "" : "s");
        break;
    case valk:
        printentries("PC-2 on C and D", e->pc2, 0, 48);
        break;
    case vall:
    case valr:
        if (v.n == 0)
            printentries(v.kind == vall ? "IP, its first 32 entries" : "IP, its last 32 entries",
                         e->ip, v.kind == vall ? 0 : 32, v.kind == vall ? 32 : 64);
        break;
    case vale:
        printentries("E", e->expansion, 0, 48);
        break;
    case valsbox:
        printf("  its input, bits %d to %d: ", 6 * v.box - 5, 6 * v.box);
        for (int j = 0; j < 6; j++)
            putchar('0' + r->round[v.n - 1].ek[6 * (v.box - 1) + j]);
        putchar('\n');
        printsbox(e, v.box - 1);
        break;
    case valf:
        printentries("P", e->p, 0, 32);
        break;
    case valresult:
        printentries("inverse IP", e->ipinverse, 0, 64);
        break;
    default:
        break;
    }
}

// An answer, read until it is a value of v's size, "q", or the end of input: 1 with
// the bits, 0 to end the quiz.
static int answer(const desrecord *r, valueid v, int *bits)
{
    char name[16];
    valuename(r, v, name, sizeof name);
    for (;;) {
        printf("%s = ", name);
        char line[256];
        long length;
        int kept = readline(stdin, line, sizeof line, &length);
        if (kept < 0) {
            putchar('\n');  // the end of input leaves the cursor behind the prompt
            return 0;
        }
        const char *p = line + strspn(line, " \t");
        if (*p == 0)
            continue;
        if ((tolower(static_cast<unsigned char>(p[0])) == 'q') && p[1 + strspn(p + 1, " \t")] == 0)
            return 0;
        char why[120];
        if (length == kept && readhandvalue(r, v, line, bits, why, sizeof why))
            return 1;
        printf("  Not read: %s.\n", length > kept ? "the line is too long" : why);
    }
}

int runquiz(const destables *e, const desrecord *r, const traceselection *sel, int random)
{
    printheading("DES quiz", r);
    if (random)
        puts("(Block and key chosen at random; destrace --quiz BLOCK KEY chooses them.)");
    puts("Type each value in hexadecimal or binary, blanks between groups allowed.");
#ifdef _WIN32
    puts("q, or Ctrl-Z and Enter, ends the quiz.");
#else
    puts("q or Ctrl-D ends the quiz.");
#endif

    const int count = valuecount(r);
    const int *given[6 + 17 * 16] = {};
    int answered = 0, first = 0, second = 0, ended = 0;
    for (int i = 0; i < count && !ended; i++) {
        valueid v = valueat(r, i);
        if (asked(r, sel, v)) {
            shownext(e, r, v);
            const int n = valuesize(v.kind);
            for (int tries = 1; tries <= 2; tries++) {
                int bits[64];
                if (!answer(r, v, bits)) {
                    ended = 1;
                    break;
                }
                if (tries == 1)
                    answered++;
                if (memcmp(bits, valuebits(r, v), n * sizeof(int)) == 0) {
                    puts("  Right.");
                    (tries == 1 ? first : second)++;
                    break;
                }
                puts(tries == 1 ? "  Wrong." : "  Wrong again; the right value:");
                tellwrong(e, r, given, v, bits, 1, tries == 2);
                if (tries == 1)
                    puts("  Try again.");
            }
        }
        // From here on the value is known.
        given[i] = valuebits(r, v);
    }
    if (!ended)
        puts("\nThat was the last value.");
    printf("\nQuiz over: %d value%s answered, %d right at the first try, %d at the second.\n",
           answered, answered == 1 ? "" : "s", first, second);
    return 0;
}
