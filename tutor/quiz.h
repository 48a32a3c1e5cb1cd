// The quiz: a person types the values of a run one at a time, in the order DES computes
// them, and is told at once whether each is right; after a first wrong answer a hint
// and a second try, after a second the right value. The session is data: the view in
// reports/ asks, reads the answers and prints the verdicts.
#ifndef DES_TUTOR_QUIZ_H
#define DES_TUTOR_QUIZ_H

#include "check.h"

// A hint after a wrong answer: where the step takes the first wrong bit from.
enum hintkind {
    hintsbox,    // an S-box: the row from bits 1 and 6, the column from bits 2 to 5
    hintselect,  // a table: bit `bit` is entry `bit` of the table, bit `source` of the input
    hintrotate,  // C or D: the value before shifted left
    hintxor,     // bit `bit` is the xor of that bit of both inputs
    hintjoin,    // the inputs side by side, or the input as it is
};

struct valuehint {
    int kind;    // a hintkind
    int bit;     // the first wrong bit of the answer, from 1
    int table;   // hintselect: the table (a tableid), and
    int source;  // the position it takes the bit from, from 1
    int shifts;  // hintrotate: the left shifts
    int box;     // hintsbox: the S-box (0 to 7), its six input bits as a number,
    int input;   //   the row and the column they give
    int row, column;
    int a, b;  // hintxor: the two input bits
};

// What an answer was found to be.
enum quizoutcome {
    answernotread,  // not a value of the size asked (why says why); asked again
    answerright,    // right
    answerwrong,    // wrong, a second try follows (the judgement and a hint)
    answershown,    // wrong again: the right value is shown (the judgement)
    answerskipped,  // skipped: the right value is shown
    answerquit,     // the quiz is to end
};

struct quizverdict {
    int outcome;  // a quizoutcome
    char why[100], fix[80];
    int bits[64];              // the answer
    valuejudgement judgement;  // answerwrong, answershown
    valuehint hint;            // answerwrong
};

// What is asked of a run, and how it went.
struct quizsession {
    const destables *e;
    const desrecord *r;
    int asked[mostvalues];         // the positions asked, in DES's order
    int count;                     // how many
    int at;                        // the one being asked (count: the quiz is over)
    int tries;                     // wrong answers to it so far
    const int *known[mostvalues];  // the values known so far: the right ones
    int answered, firsttry, secondtry, skipped;
    int missed[mostvalues];     // the positions missed (wrong at first, or skipped), in order
    int missedhow[mostvalues];  // how: answerright (at the second try), answershown, answerskipped
    int nmissed;
};

// Begin a quiz on the values of run r that `sel` selects.
void quizbegin(quizsession *q, const destables *e, const desrecord *r, const valueselection *sel);

// The value asked now: 1 with it, 0 when the quiz is over.
int quizcurrent(const quizsession *q, valueid *v);

// Take an answer, a line as typed (`cut`: longer than it shows): a value, "skip", or
// "q" to end. Moves on after a right answer, a second wrong one and a skip.
void quizanswer(quizsession *q, const char *line, int cut, quizverdict *out);

// The hint for a wrong answer to v: where the step takes its first wrong bit from.
void hintfor(const destables *e, const desrecord *r, valueid v, const int *answer, valuehint *h);

#endif
