// The tables of the four table files, each as the list of integers its file holds, and
// how they compare with the standard's; the S-boxes and the 4-bit forms moved between
// the engine's layout and the files' one.
#ifndef DES_ANALYSIS_TABLELIST_H
#define DES_ANALYSIS_TABLELIST_H

#include "des.h"

// The tables in the order of the files: desinp.dat, ksinpu.dat, cyfuni.dat, hex.dat.
enum tableid {
    tableip,
    tableipm,
    tablepc1,
    tablepc2,
    tablee,
    tablep,
    tables1,                  // S1; S2 to S8 follow
    tablebits = tables1 + 8,  // the 4-bit forms in cyfuni.dat
    tablehex,                 // the 4-bit forms in hex.dat
    tablecount
};

// What a table is: its name, its file, its number of entries, the entries per row of
// the file as shipped, and the number of the first row and of the first column: 0 and 0
// for the S-boxes (as the standard counts them), 0 and 1 for the 4-bit forms (the value,
// then the bit, the most significant first), 1 and 1 for the others.
struct tableinfo {
    const char *name;
    const char *file;
    int size;
    int columns;
    int firstrow, firstcolumn;
};
extern const tableinfo tableinfos[tablecount];

// S-box b (0 for S1) of the engine's layout, is[column][row][box], as its 64 entries row
// by row (rows 0 to 3, columns 0 to 15), as the files and the standard print it; and back.
void sboxentries(const gl16_4_8array is, int b, int *entries);
void setsboxentries(gl16_4_8array is, int b, const int *entries);

// A digit table of the engine's layout, bin[bit][value], as its 64 bits value by value,
// each most significant bit first, as the files hold it; and back.
void formbits(const gl4_16array bin, int *bits);
void setformbits(gl4_16array bin, const int *bits);

// The entries of table t in file order (at most 64), as e holds them, or hexinbin for
// the 4-bit forms of hex.dat.
void tableentries(const destables *e, const gl4_16array hexinbin, int t, int *values);

// The same entries of the standard's table.
void standardentries(int t, int *values);

// An entry of a table that differs from the standard's: its number in file order (from
// 1), its row and column as tableinfo counts them, the standard's value and the file's.
struct entrydifference {
    int entry;
    int row, column;
    int standard, file;
};

// The comparison of a table with the standard's: the entries of table t that differ,
// in file order, into d (room for 64, or null); their number. hexinbin may be null for
// every table but tablehex.
int tablecompare(const destables *e, const gl4_16array hexinbin, int t, entrydifference *d);

// The number of entries of table t that differ from the standard's (tablecompare).
int tabledifferences(const destables *e, const gl4_16array hexinbin, int t);

// The names of the engine's tables (all but hex.dat's) that differ from the standard's,
// in file order and separated by ", ", into text (empty when none); their number.
int differingtables(const destables *e, char *text, int size);

#endif
