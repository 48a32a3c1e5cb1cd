// How far a long step of an attack is, on standard error: at a terminal one line that
// updates itself, never wider than the terminal; otherwise a line at each quarter.
#ifndef DES_REPORTS_ATTACKPROGRESS_H
#define DES_REPORTS_ATTACKPROGRESS_H

#include <chrono>
#include <string>

struct progressline {
    const char *program;  // "desattack", before each line when standard error is no terminal
    int terminal;         // whether standard error is a terminal
    int shown;            // the width of the line on the terminal, 0 when none is
    std::string what;     // the step under way
    double done;          // how far it was at the last call
    int quarter;          // quarters of it shown
    std::chrono::steady_clock::time_point last;
};

// A progress line for the program, on standard error as it is.
progressline progressfor(const char *program);

// Show that `what` is at `done` of `total` (a progress's show, with the line as context).
void showprogress(void *context, const char *what, double done, double total);

// The columns of the terminal standard error is, or 0 when it is none or does not say.
int errorcolumns();

#endif
