// How far a long step of a tool is, on standard error: at a terminal one line that
// updates itself at most ten times a second and is cleared at the end ("\r" and
// blanks); elsewhere nothing, or a line at each quarter when the tool asks for them.
// Header only, like parallel.h: it serves the tools that use the C++ library.
#ifndef DES_COMMON_PROGRESS_H
#define DES_COMMON_PROGRESS_H

#include <chrono>
#include <stdio.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

struct toolprogress {
    const char *program;  // the tool, for the lines at the quarters
    int terminal;         // standard error is a terminal
    int quarters;         // elsewhere, a line at each quarter of a step
    const char *what;     // the step under way
    double done;          // how far it was at the last call
    int quarter;          // quarters of it shown
    std::chrono::steady_clock::time_point last;
};

// Whether standard error is a terminal.
inline int errorterminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr));
#else
    return isatty(STDERR_FILENO);
#endif
}

// A progress line for `program`, on a terminal when standard error is one.
inline toolprogress progressstart(const char *program, int quarters)
{
    toolprogress p = {program, errorterminal(), quarters, nullptr, 0, -1, {}};
    return p;
}

// Show that the step `what` is at `done` of `total`; done == total ends it.
inline void progressshow(toolprogress *p, const char *what, double done, double total)
{
    if (p->what != what || done < p->done) {  // a new step
        p->what = what;
        p->quarter = -1;
        p->last = {};
    }
    p->done = done;
    double share = total > 0 ? done / total : 1;
    if (p->terminal) {
        auto now = std::chrono::steady_clock::now();
        if (done < total && now - p->last < std::chrono::milliseconds(100))
            return;
        p->last = now;
        if (done >= total)
            fprintf(stderr, "\r%-70s\r", "");
        else
            fprintf(stderr, "\r%s: %.0f of %.0f (%.0f%%)  ", what, done, total, 100 * share);
    } else {
        int q = done >= total ? 4 : static_cast<int>(share * 4);
        if (!p->quarters || q <= p->quarter)
            return;
        p->quarter = q;
        fprintf(stderr, "%s: %s: %.0f of %.0f (%.0f%%)\n", p->program, what, done, total,
                100 * share);
    }
    fflush(stderr);
}

#endif
