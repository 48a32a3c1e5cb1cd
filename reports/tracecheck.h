// The check of a worksheet as destrace prints it: the summary first, the lines that
// could not be read, then value by value, the wrong ones with the bits that differ
// marked and what gives them.
#ifndef DES_REPORTS_TRACECHECK_H
#define DES_REPORTS_TRACECHECK_H

#include "check.h"

// What a check's report shows.
struct checkreport {
    const char *path;     // the worksheet as given ("-": standard input)
    const char *folder;   // the tables' folder
    const char *student;  // an exercise's student, or null
    unsigned long long seed;
    int first;  // stop at the first wrong value
    const destables *e;
    const desrecord *r;
    const worksheet *w;
    const checkresult *c;
};

// Print the report on standard output.
void printcheck(const checkreport *report);

// Say on standard error why the worksheet gives nothing to check: the file cannot be
// opened or read, is too long, or none of its lines could be read (each with its
// number), or it holds no values.
void printsheetfailure(const char *path, const worksheet *w);

// Print what is wrong with a value: the value and the right one with marks under the
// bits that differ (`reveal`), or how many differ; what it is made from and whether
// those were given right; for the first wrong one the usual mistake that gives it, for
// a later one whether it follows from the values before it; for an S-box's output
// where the value stands in the S-box.
void printwrong(const destables *e, const desrecord *r, const valuejudgement *j, const int *value,
                int reveal);

#endif
