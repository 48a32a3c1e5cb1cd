// The quiz as destrace runs it: each value asked with what it is made from and the
// table it needs in the standard's layout, the answers read from standard input, the
// verdicts, hints and the summary printed.
#ifndef DES_REPORTS_TRACEQUIZ_H
#define DES_REPORTS_TRACEQUIZ_H

#include "quiz.h"

// Ask for the values of the run that `sel` selects, "n of m" as it goes; a wrong answer
// gets the diagnosis of the check, a hint and a second try, after which the right value
// is shown; `skip` skips a value. `q`, the end of input or Ctrl-C end it with a summary
// and a review of the values missed; lines pasted after `q` are dropped. `random`: the
// block and key were chosen at random; folder: the tables'. Returns the exit status:
// 0, or 1 when standard input cannot be read (said on standard error). Ended by
// Ctrl-C, it ends the program as the signal does, after the summary.
int runquiz(const destables *e, const desrecord *r, const valueselection *sel, int random,
            const char *folder);

#endif
