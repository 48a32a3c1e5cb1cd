// How far a long step of a tool is, on standard error: at a terminal one line that
// updates itself at most ten times a second, never wider than the terminal, and is
// cleared at the end; elsewhere nothing, or a line at each quarter when the tool asks.
#ifndef DES_COMMON_PROGRESS_H
#define DES_COMMON_PROGRESS_H

struct toolprogress {
    const char *program;  // the tool, before each line at the quarters
    int terminal;         // standard error is a terminal
    int quarters;         // elsewhere, a line at each quarter of a step
    int shown;            // the width of the line standing on the terminal, 0 for none
    char what[64];        // the step under way
    double done;          // how far it was at the last call
    int quarter;          // quarters of it shown
    double last;          // when the line was last drawn, in seconds
};

// A progress line for `program`, on a terminal when standard error is one.
toolprogress progressstart(const char *program, int quarters);

// Show that the step `what` is at `done` of `total`; done == total ends it.
void progressshow(toolprogress *p, const char *what, double done, double total);

// The same with the toolprogress as an untyped context, for a callback.
void progressshowin(void *context, const char *what, double done, double total);

// The columns of the terminal standard error is, or 0 when it is none or does not say.
int errorcolumns();

#endif
