// A teacher's sheets from destrace: the blank worksheet of a run in the check's format,
// the same sheet filled in as an answer key, and a class's worksheets graded, as text
// or as JSON.
#ifndef DES_REPORTS_TRACESHEET_H
#define DES_REPORTS_TRACESHEET_H

#include "grade.h"

// What a worksheet is for: the run, the tables, and how destrace names it on the
// command line, so that the sheet can say how to check it.
struct sheetrun {
    const destables *e;
    const desrecord *r;
    const char *folder;   // the tables' folder
    const char *student;  // an exercise's student, or null
    unsigned long long seed;
    const valueselection *sel;  // the values on the sheet
};

// Print the worksheet: every value the selection takes, in DES's order, as "NAME = "
// with its size in bits in a comment, empty or (answers) with the right value in
// hexadecimal. --check reads an answer key back as all right.
void printworksheet(const sheetrun *s, int answers);

// Print a class's grades: a row per worksheet (the student, the values right of those
// given, the lines not read, the first wrong value and its mistake) and the class's
// most common mistakes; or (json) the same as one JSON object.
void printgrades(const char *folder, unsigned long long seed, const destables *e, int decrypt,
                 int rounds, const gradeclass *c, int json);

#endif
