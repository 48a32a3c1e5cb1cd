// Reading the table files: decimal integers separated by white space, checked
// against the limits the engine relies on before any of them is used as an index.
#include <cstdlib>

#include "des.h"

// One character from a table file; on POSIX systems without taking the stream's
// lock for every character, since only this thread uses it.
#ifdef _WIN32
#define glgetc getc
#else
#define glgetc getc_unlocked
#endif

void glopen(FILE **infile, const char *filename)
{
    *infile = std::fopen(filename, "r");
    if (*infile == nullptr) {
        std::printf("File %s can't be opened", filename);
        std::exit(1);
    }
}

// Report a damaged table file and end the process.
static void gldamaged(const char *filename, int entry, const char *table, int index,
                      const char *problem)
{
    std::printf("File %s is damaged: integer %d (entry %d of %s) %s\n", filename, entry, index,
                table, problem);
    std::exit(1);
}

static int glspace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void glread(FILE *infile, const char *filename, int entry, const char *table, int index, int lo,
            int hi, int *value)
{
    int c = glgetc(infile);
    while (glspace(c))
        c = glgetc(infile);
    if (c == EOF)
        gldamaged(filename, entry, table, index, "is missing");

    // A token runs up to the next white space: an optional sign, then decimal digits.
    // Large magnitudes saturate, so nothing overflows.
    const int limit = 1000000;
    int negative = 0, digits = 0, bad = 0, v = 0;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = glgetc(infile);
    }
    for (; c != EOF && !glspace(c); c = glgetc(infile)) {
        if (c >= '0' && c <= '9') {
            v = v >= limit ? limit : v * 10 + (c - '0');
            digits++;
        } else {
            bad = 1;
        }
    }
    if (bad || digits == 0)
        gldamaged(filename, entry, table, index, "is not a decimal integer");
    if (negative)
        v = -v;
    if (v < lo || v > hi) {
        char problem[80];
        if (v >= limit || v <= -limit)
            std::snprintf(problem, sizeof problem, "is out of range, not within %d and %d", lo, hi);
        else
            std::snprintf(problem, sizeof problem, "is %d, not within %d and %d", v, lo, hi);
        gldamaged(filename, entry, table, index, problem);
    }
    *value = v;
}

void gltable(FILE *infile, const char *filename, int first, const char *table, int count, int lo,
             int hi, int *dest)
{
    for (int j = 0; j < count; j++)
        glread(infile, filename, first + j, table, j + 1, lo, hi, &dest[j]);
}

void glbits(FILE *infile, const char *filename, int first, gl4_16array bin)
{
    for (int v = 0; v < 16; v++)
        for (int t = 0; t < 4; t++)
            glread(infile, filename, first + 4 * v + t, "the bit patterns", 4 * v + t + 1, 0, 1,
                   &bin[t][v]);
}
