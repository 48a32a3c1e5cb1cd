// Long output through the user's pager, as git and man show theirs.
#ifndef DES_DIALOGUE_PAGER_H
#define DES_DIALOGUE_PAGER_H

// Run print, which writes on standard output, with standard output going to the user's
// pager when it is a terminal: $PAGER, else less (on Windows more). When standard
// output is not a terminal or no pager can be started, print writes on standard output
// as it is. A pager that is left early (q in less) does not end the program.
void paged(void (*print)(void *context), void *context);

#endif
