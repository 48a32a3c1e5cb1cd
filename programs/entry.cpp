// Reading an entry field from standard input.
#include <cstdio>

#include "convert.h"
#include "entry.h"

static int isspacechar(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void readword(char *field, int size, int *typed, int *longer)
{
    // What was printed stands on the screen before the program waits for typing.
    std::fflush(stdout);
    *typed = 0;
    *longer = 0;
    int c = std::getchar();
    while (c != EOF && isspacechar(c))
        c = std::getchar();
    if (c == EOF)
        return;
    int n = 0;
    for (; c != EOF && !isspacechar(c); c = std::getchar()) {
        if (n < size)
            field[n++] = static_cast<char>(c);
        else
            *longer = 1;
    }
    if (c != EOF)
        std::ungetc(c, stdin);  // the white space that ended the word stays in the input
    field[n] = 0;
    *typed = n;
}

void entrynotes(const char *field, int size, int typed, int longer, int hexadecimal)
{
    if (longer)
        std::printf("Note: only the first %d characters are used.\n", size);
    if (!hexadecimal)
        return;
    int bad[16], nbad = 0;
    for (int i = 0; i < typed && i < 16; i++)
        if (hexdigit(field[i]) < 0)
            bad[nbad++] = i + 1;
    if (nbad == 0)
        return;
    if (nbad == 1) {
        std::printf(
            "Note: the character at position %d is not a hexadecimal digit and counts as 0.\n",
            bad[0]);
        return;
    }
    std::printf("Note: the characters at positions ");
    for (int i = 0; i < nbad; i++)
        std::printf(i == 0 ? "%d" : i < nbad - 1 ? ", %d" : " and %d", bad[i]);
    std::printf(" are not hexadecimal digits and count as 0.\n");
}
