// The check's report.
#include <stdio.h>
#include <string.h>

#include "bits.h"
#include "text.h"
#include "tracecheck.h"
#include "tracerows.h"
#include "tracetables.h"

// "  Made from C1 (right) and D1 (not given) with PC-2."
static void printinputs(const desrecord *r, const valuejudgement *j)
{
    static const char *const states[] = {"not given", "right", "wrong"};
    char how[48], text[200];
    valuehow(r, j->v, how, sizeof how);
    int used = snprintf(text, sizeof text, "Made from ");
    for (int i = 0; i < j->ninputs; i++) {
        char name[16];
        valuename(r, j->inputs[i], name, sizeof name);
        used += snprintf(text + used, sizeof text - used, "%s%s (%s)", i == 0 ? "" : " and ", name,
                         states[j->inputstate[i]]);
    }
    snprintf(text + used, sizeof text - used, "%s.", how);
    printwrapped("  ", 2, text);
}

// Where a wrong S-box entry stands in the S-box: "S1: row 0, column 12 holds 5 (0101);
// your 12 (1100) stands in row 0 at column 5 and in column 12 at row 2."
static void printplace(const sboxplace *p)
{
    char right[5], given[5], text[300];
    int bits[4];
    unpackbits(static_cast<uint64_t>(p->entry), 4, bits);
    for (int t = 0; t < 4; t++)
        right[t] = static_cast<char>('0' + bits[t]);
    unpackbits(static_cast<uint64_t>(p->given), 4, bits);
    for (int t = 0; t < 4; t++)
        given[t] = static_cast<char>('0' + bits[t]);
    right[4] = given[4] = 0;
    int used = snprintf(text, sizeof text, "S%d: row %d, column %d holds %d (%s); your %d (%s) ",
                        p->box + 1, p->row, p->column, p->entry, right, p->given, given);
    if (p->incolumn >= 0 && p->inrow >= 0)
        snprintf(text + used, sizeof text - used,
                 "stands in row %d at column %d and in column %d "
                 "at row %d.",
                 p->row, p->incolumn, p->column, p->inrow);
    else if (p->incolumn >= 0)
        snprintf(text + used, sizeof text - used,
                 "stands in row %d at column %d, not in column %d.", p->row, p->incolumn,
                 p->column);
    else if (p->inrow >= 0)
        snprintf(text + used, sizeof text - used,
                 "is not in row %d; it stands in column %d at row "
                 "%d.",
                 p->row, p->column, p->inrow);
    else
        snprintf(text + used, sizeof text - used, "is neither in row %d nor in column %d.", p->row,
                 p->column);
    printwrapped("  ", 2, text);
}

void printwrong(const destables *e, const desrecord *r, const valuejudgement *j, const int *value,
                int reveal)
{
    const int n = valuesize(j->v.kind);
    if (reveal) {
        tracetable t;
        t.count = 0;
        addvalue(&t, "  yours", value, n, valuegroup(j->v.kind));
        addvalue(&t, "  right", valuebits(r, j->v), n, valuegroup(j->v.kind));
        addmarks(&t, value, valuebits(r, j->v), n, valuegroup(j->v.kind));
        printrows(&t);
    } else {
        printf("  %d of its %d bits differ%s.\n", j->differing, n, j->differing == 1 ? "s" : "");
    }
    printinputs(r, j);
    if (j->first && j->found) {
        char text[200];
        mistakesentence(e, r, &j->m, text, sizeof text);
        printwrapped("  ", 2, text);
    } else if (j->first && j->samefield < 0) {
        puts("  None of the usual mistakes gives your value.");
    } else if (j->follows) {
        puts("  It follows from your values before it: the earlier mistake carried on.");
    }
    if (j->samefield >= 0 && !(j->found && j->m.kind == otherfield)) {
        char name[16];
        valuename(r, valueat(r, j->samefield), name, sizeof name);
        printf("  Your value is the right value of %s.\n", name);
    }
    if (j->hasplace && reveal)
        printplace(&j->place);
}

// "Worksheet PATH: encrypting BLOCK under KEY." on one line, or on two where that is
// longer than 80 columns.
static void printcheckheading(const checkreport *c)
{
    const desrecord *r = c->r;
    char path[120], block[17], key[17], run[40] = "", line[300];
    shortpath(c->path, 70, path, sizeof path);
    hexdigits(r->block, 64, block);
    hexdigits(r->key, 64, key);
    if (r->rounds < 16)
        snprintf(run, sizeof run, ", %d round%s", r->rounds, r->rounds == 1 ? "" : "s");
    if (c->student != nullptr) {
        char student[120];
        shortpath(c->student, 30, student, sizeof student);
        snprintf(line, sizeof line, "Worksheet %s, the exercise of %s (seed %llu):", path, student,
                 c->seed);
        printwrapped("", 2, line);
        printf("%s %s under %s%s.\n", r->decrypt ? "decrypting" : "encrypting", block, key, run);
    } else {
        int length = snprintf(line, sizeof line, "Worksheet %s: %s %s under %s%s.", path,
                              r->decrypt ? "decrypting" : "encrypting", block, key, run);
        if (length <= 80)
            puts(line);
        else
            printf("Worksheet %s:\n%s %s under %s%s.\n", path,
                   r->decrypt ? "decrypting" : "encrypting", block, key, run);
    }
    printtablesline(c->folder, c->e);
}

// The summary: how many values are right, the first wrong one and its mistake, the
// lines not read.
static void printsummary(const checkreport *report)
{
    const checkresult *c = report->c;
    const int given = c->count, unread = report->w->unread;
    char text[400];
    if (c->wrong == 0) {
        snprintf(text, sizeof text, "%d value%s given: %s", given, given == 1 ? "" : "s",
                 given == 1 ? "right." : "all right.");
    } else {
        const valuejudgement *j = &c->values[c->firstwrong];
        char name[16];
        valuename(report->r, j->v, name, sizeof name);
        snprintf(text, sizeof text,
                 "%d value%s given: %d right, %d wrong; the first wrong one is %s on line %d.",
                 given, given == 1 ? "" : "s", c->right, c->wrong, name, j->line);
    }
    printwrapped("", 0, text);
    if (c->wrong > 0) {
        const valuejudgement *j = &c->values[c->firstwrong];
        if (j->found) {
            mistakesentence(report->e, report->r, &j->m, text, sizeof text);
            printwrapped("", 0, text);
        } else if (j->samefield < 0) {
            puts("None of the usual mistakes gives your value.");
        }
        if (j->samefield >= 0 && !(j->found && j->m.kind == otherfield)) {
            char other[16];
            valuename(report->r, valueat(report->r, j->samefield), other, sizeof other);
            printf("Your value is the right value of %s.\n", other);
        }
    }
    if (unread > 0)
        printf("%d line%s could not be read (below).\n", unread, unread == 1 ? "" : "s");
}

// A line that could not be read: "  line N: NAME: WHY; FIX", wrapped.
static void printproblem(const sheetproblem *p)
{
    char where[32], text[300];
    snprintf(where, sizeof where, "  line %d: ", p->line);
    snprintf(text, sizeof text, "%s%s%s%s%s", p->name, p->name[0] != 0 ? ": " : "", p->why,
             p->fix[0] != 0 ? "; " : "", p->fix);
    printwrapped(where, 4, text);
}

void printcheck(const checkreport *report)
{
    const checkresult *c = report->c;
    const worksheet *w = report->w;
    const desrecord *r = report->r;
    printcheckheading(report);
    if (w->lineends == sheetcronly)
        puts("Its lines end in CR alone (old Mac line ends): each CR is read as a line end.");
    putchar('\n');
    printsummary(report);
    if (w->unread > 0) {
        puts("\nNot read:");
        for (int i = 0; i < w->nproblems; i++)
            printproblem(&w->problems[i]);
        if (w->unread > w->nproblems)
            printf("  and %d more lines\n", w->unread - w->nproblems);
    }
    puts("\nValue by value:");
    for (int i = 0; i < c->count; i++) {
        const valuejudgement *j = &c->values[i];
        char name[16];
        valuename(r, j->v, name, sizeof name);
        if (j->right) {
            printf("%-12sright\n", name);
            continue;
        }
        printf("%-12swrong (line %d)\n", name, j->line);
        printwrong(report->e, r, j, w->bits[j->index], 1);
        if (report->first) {
            if (i + 1 < c->count)
                puts("(--first: the values after it are not shown.)");
            break;
        }
    }
}

// A line that cannot be read, on standard error: "destrace: FILE, line N: NAME: WHAT"
// on one line, or where that is longer than 80 columns on more.
static void sayproblem(const char *path, const sheetproblem *p)
{
    char where[200], what[200];
    snprintf(where, sizeof where, "destrace: %s, line %d:", path, p->line);
    snprintf(what, sizeof what, "%s%s%s", p->why, p->fix[0] != 0 ? "; " : "", p->fix);
    size_t n = strlen(p->name), all = strlen(where) + (n ? n + 3 : 1) + strlen(what);
    if (all <= 80)
        fprintf(stderr, "%s %s%s%s\n", where, p->name, n ? ": " : "", what);
    else if (n == 0 || n + strlen(what) + 4 <= 80)
        fprintf(stderr, "%s\n  %s%s%s\n", where, p->name, n ? ": " : "", what);
    else if (strlen(what) + 2 <= 80)
        fprintf(stderr, "%s\n  %s:\n  %s\n", where, p->name, what);
    else
        fprintf(stderr, "%s\n  %s:\n  %s;\n  %s\n", where, p->name, p->why, p->fix);
}

void printsheetfailure(const char *path, const worksheet *w)
{
    char shown[80];
    quote(path, shown);
    switch (w->fileproblem) {
    case sheetcannotopen:
        fprintf(stderr, "destrace: the worksheet %s cannot be opened\n", shown);
        return;
    case sheetcannotread:
        fprintf(stderr, "destrace: the worksheet %s cannot be read\n", shown);
        return;
    case sheettoolong:
        fprintf(stderr, "destrace: %s, line %d: the worksheet is longer than 1 MiB\n", shown,
                w->longline);
        return;
    default:
        break;
    }
    for (int i = 0; i < w->nproblems && i < 20; i++)
        sayproblem(shown, &w->problems[i]);
    if (w->unread > 20)
        fprintf(stderr, "destrace: %s: more lines that cannot be read\n", shown);
    if (w->unread == 0)
        fprintf(stderr, "destrace: the worksheet %s holds no values\n", shown);
}
