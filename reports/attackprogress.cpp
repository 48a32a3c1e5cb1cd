// The progress line of desattack's long steps.
#include "attackprogress.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Whether standard error is a terminal.
int errorterminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr));
#else
    return isatty(STDERR_FILENO);
#endif
}

}  // namespace

int errorcolumns()
{
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size = {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
#endif
}

progressline progressfor(const char *program)
{
    return {program, errorterminal(), 0, "", 0, -1, {}};
}

void showprogress(void *context, const char *what, double done, double total)
{
    progressline *p = static_cast<progressline *>(context);
    if (p->what != what || done < p->done) {  // a new step
        p->what = what;
        p->quarter = -1;
    }
    p->done = done;
    double share = total > 0 ? done / total : 1;
    if (p->terminal) {
        auto now = std::chrono::steady_clock::now();
        if (done < total && now - p->last < std::chrono::milliseconds(100))
            return;
        p->last = now;
        // The line stays one column short of the terminal's width, so that the
        // terminal never wraps it; the next one, or blanks at the end, cover all of it.
        int columns = errorcolumns();
        int width = (columns > 1 ? columns : 80) - 1;
        char line[512];
        if (done >= total)
            line[0] = 0;
        else
            snprintf(line, sizeof line, "%s: %.0f of %.0f (%.0f%%)", what, done, total,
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
        if (q <= p->quarter)
            return;
        p->quarter = q;
        fprintf(stderr, "%s: %s: %.0f of %.0f (%.0f%%)\n", p->program, what, done, total,
                100 * share);
    }
    fflush(stderr);
}
