// The quiz at the terminal.
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "bits.h"
#include "console.h"
#include "steps.h"
#include "tablelist.h"
#include "text.h"
#include "textline.h"
#include "trace.h"
#include "tracecheck.h"
#include "tracequiz.h"
#include "tracerows.h"
#include "tracetables.h"

// Ctrl-C during the quiz: the read is interrupted, and the quiz ends with its summary.
static volatile sig_atomic_t interrupted = 0;

// The table value v needs, in the standard's layout.
static void printtablefor(const destables *e, const desrecord *r, valueid v)
{
    stepplan p;
    valueplan(e, r, v, &p);
    if (p.operation == steprotate) {
        printf("  shifted left %d place%s\n", p.shifts, p.shifts == 1 ? "" : "s");
        return;
    }
    if (p.operation == stepsbox) {
        printf("  its input, bits %d to %d: ", 6 * v.box - 5, 6 * v.box);
        for (int j = 0; j < 6; j++)
            putchar('0' + p.input[j]);
        putchar('\n');
        printsbox(e, v.box - 1, 0);
        return;
    }
    if (p.operation != stepselect)
        return;
    const tableinfo &t = tableinfos[p.table];
    const int rows = t.size / t.columns;
    // A half of a selection (C0, D0, L0, R0): the rows that make it.
    const int valuerows = valuesize(v.kind) / t.columns;
    if (valuerows < rows && valuesize(v.kind) % t.columns == 0) {
        const int first = p.keep / t.columns;
        printf("  %s, rows %d to %d of %d (%d to a row):\n", t.name, first + 1, first + valuerows,
               rows, t.columns);
        printlaidout(e, p.table, first, first + valuerows, 0);
    } else {
        printf("  %s (%d rows of %d):\n", t.name, rows, t.columns);
        printlaidout(e, p.table, 0, rows, 0);
    }
}

// What the person needs for v: the values it is made from and the table it uses.
static void shownext(const quizsession *q, valueid v)
{
    const desrecord *r = q->r;
    char name[16];
    valuename(r, v, name, sizeof name);
    tracetable t;
    t.count = 0;
    valueid in[2];
    int count = valueinputs(r, v, in);
    if (count == 0) {
        const int key = v.kind == keyhalfc || v.kind == keyhalfd || v.kind == keyhalves;
        addvalue(&t,
                 key          ? "Key"
                 : r->decrypt ? "Ciphertext"
                              : "Plaintext",
                 key ? r->key : r->block, 64, 4);
    }
    for (int j = 0; j < count; j++) {
        char inname[16];
        valuename(r, in[j], inname, sizeof inname);
        addvalue(&t, inname, valuebits(r, in[j]), valuesize(in[j].kind), valuegroup(in[j].kind));
    }
    printf("\nNext, %d of %d: %s, %d bits, made from\n", q->at + 1, q->count, name,
           valuesize(v.kind));
    printrows(&t);
    printtablefor(q->e, r, v);
}

// The bits of a value as text: "0101".
static void bitstext(int value, int n, char *text)
{
    for (int j = 0; j < n; j++)
        text[j] = static_cast<char>('0' + (value >> (n - 1 - j) & 1));
    text[n] = 0;
}

// The name of what a table step reads, for a hint: "the key", "C1 D1", "R0".
static void inputname(const desrecord *r, valueid v, char *text, int size)
{
    valueid in[2];
    int count = valueinputs(r, v, in);
    if (count == 0) {
        snprintf(text, size, "%s",
                 v.kind == keyhalfc || v.kind == keyhalfd ? "the key" : "the block");
        return;
    }
    char a[16], b[16] = "";
    valuename(r, in[0], a, sizeof a);
    if (count > 1 && v.kind == roundkey)
        valuename(r, in[1], b, sizeof b);
    snprintf(text, size, "%s%s%s", a, b[0] != 0 ? " " : "", b);
}

// A hint after a first wrong answer.
static void printhint(const desrecord *r, valueid v, const valuehint *h)
{
    char text[300], from[32], name[16], row[3], column[5], input[7];
    valuename(r, v, name, sizeof name);
    inputname(r, v, from, sizeof from);
    switch (h->kind) {
    case hintsbox:
        bitstext(h->input, 6, input);
        bitstext(h->row, 2, row);
        bitstext(h->column, 4, column);
        snprintf(text, sizeof text,
                 "S%d's input is %s: the row is bits 1 and 6, %s = %d; the column bits 2 to 5, "
                 "%s = %d.",
                 h->box + 1, input, row, h->row, column, h->column);
        break;
    case hintselect:
        snprintf(text, sizeof text,
                 "bit %d of your value is wrong. Entry %d of %s is %d: bit %d of %s is bit %d of "
                 "%s.",
                 h->bit, h->bit, tableinfos[h->table].name, h->source, h->bit, name, h->source,
                 from);
        break;
    case hintrotate:
        snprintf(text, sizeof text,
                 "%s is %s rotated left by %d: bit 1 of %s is bit %d of %s, and the first %s "
                 "to the end.",
                 name, from, h->shifts, name, h->shifts + 1, from,
                 h->shifts == 1 ? "bit moves" : "bits move");
        break;
    case hintxor:
        snprintf(text, sizeof text,
                 "bit %d of your value is wrong: %d xor %d is %d, bit %d of each input.", h->bit,
                 h->a, h->b, h->a ^ h->b, h->bit);
        break;
    default:
        snprintf(text, sizeof text, "%s is %s as it stands, its parts side by side.", name, from);
        break;
    }
    printwrapped("  Hint: ", 8, text);
}

// An answer line, read: 1 with it, 0 at the end of input, an error or Ctrl-C.
static int readanswer(const desrecord *r, valueid v, char *line, int size, int *cut)
{
    char name[16];
    valuename(r, v, name, sizeof name);
    for (;;) {
        printf("%s = ", name);
        long length;
        int kept = readline(stdin, line, size, &length);
        if (kept < 0 || interrupted) {
            putchar('\n');  // the end leaves the cursor behind the prompt
            return 0;
        }
        *cut = length > kept;
        if (line[strspn(line, " \t\r")] != 0)
            return 1;
    }
}

// The end: how it went, and the values missed with their right values.
static void printsummary(const quizsession *q)
{
    char text[200], skipped[40] = "";
    if (q->skipped > 0)
        snprintf(skipped, sizeof skipped, ", %d skipped", q->skipped);
    snprintf(text, sizeof text,
             "Quiz over: %d value%s answered, %d right at the first try, %d at the second%s.",
             q->answered, q->answered == 1 ? "" : "s", q->firsttry, q->secondtry, skipped);
    putchar('\n');
    printwrapped("", 0, text);
    if (q->nmissed == 0)
        return;
    puts("\nThe values missed, with their right values:");
    for (int i = 0; i < q->nmissed; i++) {
        valueid v = valueat(q->r, q->missed[i]);
        char name[16], hex[17];
        valuename(q->r, v, name, sizeof name);
        hexdigits(valuebits(q->r, v), valuesize(v.kind), hex);
        const char *how = q->missedhow[i] == answerright     ? "right at the second try"
                          : q->missedhow[i] == answershown   ? "wrong twice"
                          : q->missedhow[i] == answerskipped ? "skipped"
                                                             : "wrong once, then the quiz ended";
        printf("  %-11s%-17s%s\n", name, hex, how);
    }
}

// Say what an answer was found to be.
static void printverdict(const quizsession *q, valueid v, const quizverdict *a)
{
    const desrecord *r = q->r;
    switch (a->outcome) {
    case answernotread:
        printf("  Not read: %s%s%s.\n", a->why, a->fix[0] != 0 ? "; " : "", a->fix);
        return;
    case answerright:
        puts("  Right.");
        return;
    case answerwrong:
        puts("  Wrong.");
        printwrong(q->e, r, &a->judgement, a->bits, 0);
        printhint(r, v, &a->hint);
        puts("  Try again, or type skip.");
        return;
    case answershown:
        puts("  Wrong again; the right value:");
        printwrong(q->e, r, &a->judgement, a->bits, 1);
        return;
    case answerskipped: {
        tracetable t;
        t.count = 0;
        addvalue(&t, "  right", valuebits(r, v), valuesize(v.kind), valuegroup(v.kind));
        puts("  Skipped; the right value:");
        printrows(&t);
        return;
    }
    default:
        return;
    }
}

int runquiz(const destables *e, const desrecord *r, const valueselection *sel, int random,
            const char *folder)
{
    printheading("DES quiz", r);
    printtablesline(folder, e);
    if (random)
        puts("(Block and key chosen at random; destrace --quiz BLOCK KEY chooses them.)");
    puts("Type each value in hexadecimal or binary, blanks between groups allowed;");
    puts("skip skips a value.");
#ifdef _WIN32
    puts("q, or Ctrl-Z and Enter, ends the quiz.");
#else
    puts("q or Ctrl-D ends the quiz.");
#endif
    static quizsession q;
    quizbegin(&q, e, r, sel);
    interrupted = 0;
    catchinterrupt(1, stdin, &interrupted);
    int ended = 0, quit = 0;
    valueid v;
    while (!ended && quizcurrent(&q, &v)) {
        shownext(&q, v);
        for (const int at = q.at; q.at == at;) {
            char line[256];
            int cut = 0;
            if (!readanswer(r, v, line, sizeof line, &cut)) {
                ended = 1;
                break;
            }
            quizverdict a;
            quizanswer(&q, line, cut, &a);
            if (a.outcome == answerquit) {
                ended = quit = 1;
                break;
            }
            printverdict(&q, v, &a);
        }
    }
    const int failed = !interrupted && ferror(stdin);
    if (quit)
        discardpaste(stdin);
    if (!ended)
        puts("\nThat was the last value.");
    if (interrupted)
        puts("(Ended by Ctrl-C.)");
    printsummary(&q);
    catchinterrupt(0, stdin, &interrupted);
    if (interrupted) {
        fflush(stdout);
#ifdef _WIN32
        return 130;
#else
        signal(SIGINT, SIG_DFL);
        raise(SIGINT);
#endif
    }
    if (failed) {
        fflush(stdout);
        fprintf(stderr, "destrace: the input could not be read\n");
        return 1;
    }
    return 0;
}
