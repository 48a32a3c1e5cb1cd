// The tables of the four table files, each as the list of integers its file holds, and
// how they compare with the standard's.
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
// the file as shipped, and whether its rows and columns are counted from 0 (the
// S-boxes, as the standard counts them; the 4-bit forms, by value and bit) or from 1.
struct tableinfo {
    const char *name;
    const char *file;
    int size;
    int columns;
    int fromzero;
};
extern const tableinfo tableinfos[tablecount];

// The entries of table t in file order (at most 64), as e holds them, or hexinbin for
// the 4-bit forms of hex.dat.
void tableentries(const destables *e, const gl4_16array hexinbin, int t, int *values);

// The same entries of the standard's table.
void standardentries(int t, int *values);

// The number of entries of table t that differ from the standard's.
int tabledifferences(const destables *e, const gl4_16array hexinbin, int t);

// The names of the engine's tables (all but hex.dat's) that differ from the standard's,
// in file order and separated by ", ", into text (empty when none); their number.
int differingtables(const destables *e, char *text, int size);

#endif
