// The tools' progress line.
#include "progress.h"

#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>
#endif

// Seconds on a clock that only goes forward.
static double monotonicseconds()
{
#ifdef _WIN32
    return static_cast<double>(GetTickCount64()) / 1000;
#else
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
}

int errorcolumns()
{
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
#else
    struct winsize size = {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
#endif
}

toolprogress progressstart(const char *program, int quarters)
{
    toolprogress p = {};
#ifdef _WIN32
    p.terminal = _isatty(_fileno(stderr));
#else
    p.terminal = isatty(STDERR_FILENO);
#endif
    p.program = program;
    p.quarters = quarters;
    p.quarter = -1;
    p.last = -1;
    return p;
}

void progressshow(toolprogress *p, const char *what, double done, double total)
{
    if (strncmp(p->what, what, sizeof p->what - 1) != 0 || done < p->done) {  // a new step
        snprintf(p->what, sizeof p->what, "%s", what);
        p->quarter = -1;
        p->last = -1;
    }
    p->done = done;
    double share = total > 0 ? done / total : 1;
    if (p->terminal) {
        if (done >= total && p->shown == 0)
            return;  // the step ends with no line standing
        double now = monotonicseconds();
        if (done < total && p->last >= 0 && now - p->last < 0.1)
            return;
        p->last = now;
        // The line stays one column short of the terminal's width, so that the terminal
        // never wraps it; the next one, or blanks at the end, cover all of it.
        int columns = errorcolumns();
        int width = (columns > 1 ? columns : 80) - 1;
        char line[512];
        if (done >= total)
            line[0] = 0;
        else
            snprintf(line, sizeof line, "%s: %.0f of %.0f (%.0f%%)", p->what, done, total,
                     100 * share);
        int length = static_cast<int>(strlen(line));
        if (length > width)
            length = width;
        int cover = p->shown > length ? p->shown : length;  // all of the line before
        if (cover > width)
            cover = width;
        fprintf(stderr, "\r%.*s%*s", length, line, cover - length, "");
        if (done >= total)
            fputc('\r', stderr);
        p->shown = done >= total ? 0 : length;
    } else {
        int q = done >= total ? 4 : static_cast<int>(share * 4);
        if (!p->quarters || q <= p->quarter)
            return;
        p->quarter = q;
        fprintf(stderr, "%s: %s: %.0f of %.0f (%.0f%%)\n", p->program, p->what, done, total,
                100 * share);
    }
    fflush(stderr);
}

void progressshowin(void *context, const char *what, double done, double total)
{
    progressshow(static_cast<toolprogress *>(context), what, done, total);
}
