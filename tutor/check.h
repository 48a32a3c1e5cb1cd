// A computation of DES by hand judged against a recorded run: each value given right
// or wrong, and for a wrong one what it was made from, which usual mistake gives it
// (the first wrong one) or whether it follows from the wrong values before it (a
// later one), and for an S-box's output where it stands in the S-box. Data only: the
// views in reports/ print it.
#ifndef DES_TUTOR_CHECK_H
#define DES_TUTOR_CHECK_H

#include "mistakes.h"
#include "sheet.h"

// What a value is made from was given: not at all, right or wrong.
enum inputstate { inputnotgiven, inputright, inputwrong };

// An S-box lookup that gave a wrong output: the right row, column and entry, the entry
// given, and where that stands in the right row and in the right column.
struct sboxplace {
    int box;          // 0 to 7
    int row, column;  // the right lookup
    int entry;        // its entry
    int given;        // the entry given, 0 to 15
    int incolumn;     // the column where `given` stands in the right row, or -1
    int inrow;        // the row where it stands in the right column, or -1
};

// The judgement of one value.
struct valuejudgement {
    valueid v;
    int index;      // its position in DES's order
    int line;       // its line in the worksheet (0: not from a worksheet)
    int right;      // 1 right, 0 wrong
    int differing;  // how many of its bits differ from the right value's
    int ninputs;    // what it is made from, and whether each was given right
    valueid inputs[2];
    int inputstate[2];  // inputstates
    int first;          // the first wrong value
    int found;          // first: a usual mistake gives it,
    mistake m;          // this one
    int follows;        // later: it follows from the values given before it
    int samefield;      // the position of another value (of more than 4 bits) whose right
                        // value it is, or -1
    int hasplace;       // an S-box's output (or S): where the first wrong entry stands
    sboxplace place;
};

// A worksheet judged: the values given, in DES's order.
struct checkresult {
    int count;
    valuejudgement values[mostvalues];
    int right, wrong;
    int firstwrong;  // the position in values[] of the first wrong one, or -1
};

// Judge a person's value for v against the run r (tables e). `given` holds the values
// given before it (given[valueindex(v)], null where none); `first`: no wrong value
// before it, so the usual mistakes are searched.
void judgevalue(const destables *e, const desrecord *r, const int *const *given, valueid v,
                const int *value, int first, valuejudgement *j);

// Judge every value of a worksheet.
void checksheet(const destables *e, const desrecord *r, const worksheet *w, checkresult *c);

// The exit status of a check: statusdone (0) when every line was read and every value
// is right; statusnegative (3) when a value is wrong or a line could not be read; and
// statuscommand (2) when the worksheet gives no value (or could not be read at all).
int checkstatus(const worksheet *w, const checkresult *c);

#endif
