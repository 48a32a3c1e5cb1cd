// The rows of destrace's output and their printer.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "output.h"
#include "tracerows.h"

// The next free row, cleared, or null when the table is full.
static tracerow *newrow(tracetable *t, int kind)
{
    if (t->count >= static_cast<int>(sizeof t->rows / sizeof t->rows[0]))
        return nullptr;
    tracerow *row = &t->rows[t->count++];
    memset(row, 0, sizeof *row);
    row->kind = kind;
    return row;
}

// printf's variadic form, its format checked by the compiler.
void addtext(tracetable *t, const char *format, ...)  // NOLINT(cert-dcl50-cpp)
{
    tracerow *row = newrow(t, textrow);
    if (row == nullptr)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(row->text, sizeof row->text, format, args);
    va_end(args);
}

void addvalue(tracetable *t, const char *label, const int *bits, int n, int group)
{
    tracerow *row = newrow(t, valuerow);
    if (row == nullptr)
        return;
    snprintf(row->text, sizeof row->text, "%.10s", label);
    row->bits = bits;
    row->n = n;
    row->group = group;
}

void addmarks(tracetable *t, const int *a, const int *b, int n, int group)
{
    tracerow *row = newrow(t, marksrow);
    if (row == nullptr)
        return;
    row->bits = a;
    row->other = b;
    row->n = n;
    row->group = group;
}

void addsbox(tracetable *t, const desround *round, int box)
{
    tracerow *row = newrow(t, sboxrow);
    if (row == nullptr)
        return;
    row->round = round;
    row->box = box;
}

// The bits of a row, in groups: the digits 0 and 1, or a mark where two values differ.
static void printbitgroups(const tracerow *row)
{
    int n = row->n;
    if (row->kind == marksrow)
        while (n > 0 && row->bits[n - 1] == row->other[n - 1])
            n--;  // no blanks after the last mark
    for (int j = 0; j < n; j++) {
        if (j > 0 && j % row->group == 0)
            putchar(' ');
        if (row->kind == marksrow)
            putchar(row->bits[j] != row->other[j] ? '^' : ' ');
        else
            putchar(row->bits[j] ? '1' : '0');
    }
}

// n bits as the digits 0 and 1 into text, and a zero byte.
static void binary(const int *bits, int n, char *text)
{
    for (int j = 0; j < n; j++)
        text[j] = bits[j] ? '1' : '0';
    text[n] = 0;
}

static void printrow(const tracerow *row)
{
    switch (row->kind) {
    case textrow:
        puts(row->text);
        return;
    case valuerow: {
        char hex[17];
        hexdigits(row->bits, row->n, hex);
        printf("%-11s%s%s", row->text, hex, row->n > 48 ? "\n " : "  ");
        break;
    }
    case marksrow:
        // Blanks where a value row has its label and digits.
        printf("%*s", row->n > 48 ? 1 : 11 + row->n / 4 + 2, "");
        break;
    default: {
        const desround *d = row->round;
        const int b = row->box;
        char in[7], rowbits[3], columnbits[5], out[5];
        binary(d->ek + 6 * b, 6, in);
        int r[2] = {d->row[b] >> 1 & 1, d->row[b] & 1};
        int c[4] = {d->column[b] >> 3 & 1, d->column[b] >> 2 & 1, d->column[b] >> 1 & 1,
                    d->column[b] & 1};
        binary(r, 2, rowbits);
        binary(c, 4, columnbits);
        binary(d->s + 4 * b, 4, out);
        printf("  S%d  %s  row %d (%s)  column %2d (%s)  ->  %2d  %s\n", b + 1, in, d->row[b],
               rowbits, d->column[b], columnbits, d->entry[b], out);
        return;
    }
    }
    printbitgroups(row);
    putchar('\n');
}

void printrows(const tracetable *t)
{
    for (int i = 0; i < t->count; i++)
        printrow(&t->rows[i]);
}
