// Opening and reading the table files.
#include <stdlib.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tablefile.h"

// A file whose integers do not end within this many bytes is damaged: this ends the
// reading of endless files (a device, a pipe) that hold only white space or zeros.
static const long glmaxbytes = 1L << 20;

// Whether standard error goes where standard output goes (one terminal, one file).
static int glsharedoutput()
{
#ifdef _WIN32
    return _isatty(1) && _isatty(2);
#else
    struct stat out, err;
    return fstat(1, &out) == 0 && fstat(2, &err) == 0 && out.st_dev == err.st_dev &&
           out.st_ino == err.st_ino;
#endif
}

// Report a table file that can't be opened or read, and end the process. Standard
// output gets the message alone; standard error says where the files are looked for.
static void glcantopen(const char *filename)
{
    printf("File %s can't be opened", filename);
    fflush(stdout);
    char here[4096];
#ifdef _WIN32
    const char *cwd = _getcwd(here, sizeof here);
#else
    const char *cwd = getcwd(here, sizeof here);
#endif
    fprintf(stderr,
            "%sThe table files are read from the working directory (%s); the build puts "
            "them beside the programs, in build/bin: start the programs from there.\n",
            glsharedoutput() ? "\n" : "", cwd != nullptr ? cwd : "unknown");
    exit(1);
}

void glopen(FILE **infile, const char *filename)
{
    *infile = fopen(filename, "r");
    if (*infile == nullptr)
        glcantopen(filename);
}

// Report a damaged table file, naming the integer being read, and end the process.
static void gldamaged(const glfile *f, const char *problem)
{
    printf("File %s is damaged: integer %d (entry %d of %s) %s\n", f->name, f->entry, f->index,
           f->table, problem);
    exit(1);
}

void glbegin(glfile *f, const char *name)
{
    glopen(&f->stream, name);
    // The file is read in pieces into buf: no second buffer in the stream.
    setvbuf(f->stream, nullptr, _IONBF, 0);
    f->name = name;
    f->entry = 0;
    f->table = "";
    f->index = 0;
    f->taken = 0;
    f->pos = f->len = 0;
}

void glend(glfile *f) { fclose(f->stream); }

// Read the next piece of the file into buf; 0 at the end of the file. A file that
// cannot be read (a directory, a read error) is reported as one that can't be opened.
static int glfill(glfile *f)
{
    if (f->taken >= glmaxbytes)
        gldamaged(f, "is beyond the first 1048576 bytes of the file");
    size_t n = fread(f->buf, 1, sizeof f->buf, f->stream);
    if (n == 0 && ferror(f->stream))
        glcantopen(f->name);
    f->pos = 0;
    f->len = static_cast<int>(n);
    f->taken += static_cast<long>(n);
    return n > 0;
}

// The byte at the reading position, or EOF.
static inline int glpeek(glfile *f)
{
    return f->pos < f->len || glfill(f) ? static_cast<unsigned char>(f->buf[f->pos]) : EOF;
}

static inline int glspace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static inline int gldigit(int c) { return c >= '0' && c <= '9'; }

// Read the next integer as "%d" reads it: white space skipped, an optional sign, the
// digits, ending at the first byte that is not a digit, which is left for the next
// read. Magnitudes from `limit` up are out of range at once, so nothing overflows.
static int glread(glfile *f, int lo, int hi)
{
    const int limit = 1000000;
    f->entry++;
    f->index++;
    int c = glpeek(f);
    while (glspace(c)) {
        f->pos++;
        c = glpeek(f);
    }
    if (c == EOF)
        gldamaged(f, "is missing");
    int negative = c == '-';
    if (c == '+' || c == '-') {
        f->pos++;
        c = glpeek(f);
    }
    if (!gldigit(c))
        gldamaged(f, "is not a decimal integer");
    char problem[80];
    int v = 0;
    do {
        v = v * 10 + (c - '0');
        if (v >= limit) {
            snprintf(problem, sizeof problem, "is out of range, not within %d and %d", lo, hi);
            gldamaged(f, problem);
        }
        f->pos++;
        c = glpeek(f);
    } while (gldigit(c));
    if (negative)
        v = -v;
    if (v < lo || v > hi) {
        snprintf(problem, sizeof problem, "is %d, not within %d and %d", v, lo, hi);
        gldamaged(f, problem);
    }
    return v;
}

void gltable(glfile *f, const char *table, int count, int lo, int hi, int *dest)
{
    f->table = table;
    f->index = 0;
    for (int j = 0; j < count; j++)
        dest[j] = glread(f, lo, hi);
}

void glbits(glfile *f, gl4_16array bin)
{
    f->table = "the bit patterns";
    f->index = 0;
    for (int v = 0; v < 16; v++)
        for (int t = 0; t < 4; t++)
            bin[t][v] = glread(f, 0, 1);
}

void hexload(gl4_16array hexinbin)
{
    glfile f;
    glbegin(&f, "hex.dat");
    glbits(&f, hexinbin);
    glend(&f);
}
