// A computation of DES by hand checked against a recorded run: a worksheet of values,
// each right or wrong, and at the first wrong one what it was computed from and which
// usual mistake gives it.
#ifndef DES_TUTOR_CHECK_H
#define DES_TUTOR_CHECK_H

#include <stdio.h>

#include "values.h"

// The exit statuses of a check.
enum checkstatus { checkright = 0, checkunreadable = 2, checkwrong = 3 };

// A value written down by hand, read from a line of text.
struct handvalue {
    valueid id;
    int bits[64];
};

// Read the value a person wrote for v: hexadecimal or binary digits, blanks allowed
// between them. 1 with its bits; 0 with what is wrong in `why`.
int readhandvalue(const desrecord *r, valueid v, const char *text, int *bits, char *why,
                  int whysize);

// What is wrong with a person's value for v: the number of bits that differ, or (when
// `reveal` is set) the value and the right one with marks under the bits that differ;
// what it is made from, and whether those were given right (`given` holds the person's
// values, given[valueindex(v)], null where none). For the first wrong value (`first`),
// the usual mistake that gives it; for a later one, whether it follows from the values
// given before it.
void tellwrong(const destables *e, const desrecord *r, const int *const *given, valueid v,
               const int *value, int first, int reveal);

// Check the worksheet in the file `path` ("-": standard input) against the run and print
// the result on standard output; a worksheet that cannot be read is reported on standard
// error, each problem with its line. Returns a checkstatus.
int checkworksheet(const char *path, const destables *e, const desrecord *r);

#endif
