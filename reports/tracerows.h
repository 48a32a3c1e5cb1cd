// What destrace prints, as rows of a table: lines of text, values (a label, the bits,
// their grouping), marks under a value's bits, and S-box lookups, printed by one routine.
#ifndef DES_REPORTS_TRACEROWS_H
#define DES_REPORTS_TRACEROWS_H

#include "record.h"

enum rowkind {
    textrow,   // a line of text
    valuerow,  // a label, the value in hexadecimal and its bits in groups
    marksrow,  // a mark under each bit that is set, where a value row puts its bits
    sboxrow,   // one S-box of a round: input, row, column, entry
};

struct tracerow {
    int kind;
    char text[81];          // textrow: the line; valuerow: the label
    const int *bits;        // valuerow, marksrow: n bits
    const int *other;       // marksrow: marks where these n bits differ from `bits`
    int n, group;           // how many (a multiple of 4) and how many to a group
    const desround *round;  // sboxrow: the round
    int box;                // and the S-box, 0 to 7
};

// A table of rows being filled; rows beyond its room are left out.
struct tracetable {
    tracerow rows[400];
    int count;
};

// Add a line of text (printf's format); a leading line break makes an empty line before it.
void addtext(tracetable *t, const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// Add a value of n bits under a label of at most 10 characters, in groups of `group`.
void addvalue(tracetable *t, const char *label, const int *bits, int n, int group);
// Add marks under the bits in which two values of n bits differ.
void addmarks(tracetable *t, const int *a, const int *b, int n, int group);
// Add S-box `box` (0 to 7) of a round.
void addsbox(tracetable *t, const desround *round, int box);

// Print the rows on standard output. A value row is the label in 11 columns, the hexadecimal
// digits and the bits; lines stay within 80 columns, so a 64-bit value puts its bits on
// the next line.
void printrows(const tracetable *t);

#endif
