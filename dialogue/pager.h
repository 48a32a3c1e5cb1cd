// Long output through the user's pager, as git and man show theirs.
#ifndef DES_DIALOGUE_PAGER_H
#define DES_DIALOGUE_PAGER_H

// Run print, which writes on standard output, with standard output going to the user's
// pager when it is a terminal: $PAGER as `sh -c` runs it (on Windows as cmd does), or,
// where $PAGER is unset or empty, less from $PATH (on Windows more). When standard
// output is not a terminal or the pager cannot be started (the shell says 126 or 127),
// print writes on standard output as it is. A pager that is left early (q in less) does
// not end the program. While the pager runs, Ctrl-C and Ctrl-\ (SIGINT, SIGQUIT) are
// the pager's: the program ignores them and waits for the pager to end.
void paged(void (*print)(void *context), void *context);

#endif
