// Lines of text from a stream.
#include <stdio.h>
#include <string.h>

#include "console.h"
#include "entry.h"
#include "textline.h"

int readline(FILE *in, char *line, int size, long *length)
{
    flushforinput(in);  // a prompt stands on the screen before the line is typed
    int n = 0, c = waitinput(in) ? getc(in) : EOF;
    *length = 0;
    if (c == EOF)
        return -1;
    for (; c != EOF && c != '\n' && *length < longestline; c = waitinput(in) ? getc(in) : EOF) {
        ++*length;
        if (n + 1 < size)
            line[n++] = c == 0 ? '\x01' : static_cast<char>(c);
    }
    if (c != EOF && c != '\n')
        ungetc(c, in);  // the longest line ends before it
    line[n] = 0;
    return n;
}
