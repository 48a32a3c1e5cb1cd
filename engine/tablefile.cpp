// Opening and reading the table files.
#include <stdlib.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <errno.h>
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

// Report a damaged table file, naming the integer (entry `index` of the table being
// read), and end the process.
static void glreport(const glfile *f, int index, const char *problem)
{
    printf("File %s is damaged: integer %d (entry %d of %s) %s\n", f->name, f->entry + index, index,
           f->table, problem);
    exit(1);
}

// Report the first of the table's entries 1 to n whose value lies outside lo..hi.
static void glrange(const glfile *f, int n)
{
    for (int j = 0; j < n; j++)
        if (f->dest[j] < f->lo || f->dest[j] > f->hi) {
            char problem[80];
            snprintf(problem, sizeof problem, "is %d, not within %d and %d", f->dest[j], f->lo,
                     f->hi);
            glreport(f, j + 1, problem);
        }
}

// Report a damaged table file at entry `index` of the table being read, after any entry
// before it whose value is outside the table's range: the first problem in the file is
// the one reported.
static void gldamaged(const glfile *f, int index, const char *problem)
{
    glrange(f, index - 1);
    glreport(f, index, problem);
}

void glend(glfile *f) { fclose(f->stream); }

// Read the next piece of the file into buf and end it with a zero byte; 0 at the end of
// the file. A file that cannot be read (a directory, a read error) is reported as one
// that can't be opened; a file whose integers do not end within glmaxbytes as damaged
// at entry `index` of the table being read.
static int glfill(glfile *f, int index)
{
    if (f->taken >= glmaxbytes)
        gldamaged(f, index, "is beyond the first 1048576 bytes of the file");
#ifdef _WIN32
    size_t n = fread(f->buf, 1, sizeof f->buf - 1, f->stream);
    if (n == 0 && ferror(f->stream))
        glcantopen(f->name);
#else
    // One read() takes what the file holds up to the size of the piece: a whole shipped
    // file at once, and no second read to find its end.
    ssize_t got;
    while ((got = read(fileno(f->stream), f->buf, sizeof f->buf - 1)) < 0 && errno == EINTR) {}
    if (got < 0)
        glcantopen(f->name);
    size_t n = static_cast<size_t>(got);
#endif
    f->buf[n] = 0;
    f->at = f->buf;
    f->end = f->buf + n;
    f->taken += static_cast<long>(n);
    return n > 0;
}

void glbegin(glfile *f, const char *name)
{
    glopen(&f->stream, name);
#ifdef _WIN32
    // The file is read in pieces into buf: no second buffer in the stream.
    setvbuf(f->stream, nullptr, _IONBF, 0);
#endif
    f->name = name;
    f->entry = 0;
    f->table = "";
    f->dest = nullptr;
    f->lo = f->hi = 0;
    f->taken = 0;
    glfill(f, 1);  // the first piece: all of the shipped files
}

// The class of each byte for the reader: white space (as isspace has it in the C
// locale), a decimal digit, or anything else, the zero byte after a piece among them.
enum { glother, glwhite, gldigit };
struct glclasses {
    unsigned char of[256];
};
static constexpr glclasses glmakeclasses()
{
    glclasses t{};
    for (int c = '\t'; c <= '\r'; c++)
        t.of[c] = glwhite;
    t.of[static_cast<unsigned char>(' ')] = glwhite;
    for (int c = '0'; c <= '9'; c++)
        t.of[c] = gldigit;
    return t;
}
static constexpr glclasses glclass = glmakeclasses();

// Magnitudes from glmaxint up are out of range at once, so nothing overflows and an
// endless run of digits ends.
static const int glmaxint = 1000000;

// Read the integer at p into *value as "%d" reads it: white space
// skipped, an optional sign, the digits, ending at the first byte that is not a digit.
// The zero byte after each piece stops every loop; where it is the piece's end, the
// next piece is read and the loop goes on. The reader's general path: the shipped files
// take it only at the end of a piece. Returns the reading position after the integer.
static const unsigned char *glslowread(glfile *f, const unsigned char *p, int j, int *value)
{
    for (;;) {
        while (glclass.of[*p] == glwhite)
            p++;
        if (p != f->end)
            break;
        if (!glfill(f, j))
            gldamaged(f, j, "is missing");
        p = f->at;
    }
    int negative = *p == '-';
    if (*p == '+' || *p == '-') {
        if (++p == f->end) {
            glfill(f, j);
            p = f->at;
        }
    }
    if (glclass.of[*p] != gldigit)
        gldamaged(f, j, "is not a decimal integer");
    int v = 0;
    for (;;) {
        for (; glclass.of[*p] == gldigit; p++) {
            v = v * 10 + (*p - '0');
            if (v >= glmaxint) {
                char problem[80];
                snprintf(problem, sizeof problem, "is out of range, not within %d and %d", f->lo,
                         f->hi);
                gldamaged(f, j, problem);
            }
        }
        if (p != f->end)
            break;
        int more = glfill(f, j);
        p = f->at;
        if (!more)
            break;
    }
    *value = negative ? -v : v;
    return p;
}

// Each integer ends at the first byte that is not a digit, which is left for the next
// read. An integer of one or two digits followed by white space within the piece (all
// those of the shipped files) takes the short path; every other one the general path.
// The values are checked against lo..hi once all are read, the first one outside
// reported.
void gltable(glfile *f, const char *table, int count, int lo, int hi, int *dest)
{
    f->table = table;
    f->dest = dest;
    f->lo = lo;
    f->hi = hi;
    const unsigned char *p = f->at;
    for (int *d = dest; d < dest + count; d++) {
        while (glclass.of[*p] == glwhite)
            p++;
        // A digit is never the zero byte at the piece's end, so the byte after it is
        // within the piece or that zero byte. The white space after the integer is
        // passed over with it.
        unsigned d0 = p[0] - '0', d1;
        if (d0 <= 9 && glclass.of[p[1]] == glwhite) {
            *d = static_cast<int>(d0);
            p += 2;
        } else if (d0 <= 9 && (d1 = p[1] - '0') <= 9 && glclass.of[p[2]] == glwhite) {
            *d = static_cast<int>(d0 * 10 + d1);
            p += 3;
        } else {
            p = glslowread(f, p, static_cast<int>(d - dest) + 1, d);
        }
    }
    f->at = p;
    int inrange = 1;
    for (int j = 0; j < count; j++)
        inrange &= dest[j] >= lo && dest[j] <= hi;
    if (!inrange)
        glrange(f, count);
    f->entry += count;
}

void glbits(glfile *f, gl4_16array bin)
{
    int bits[64];
    gltable(f, "the bit patterns", 64, 0, 1, bits);
    for (int v = 0; v < 16; v++)
        for (int t = 0; t < 4; t++)
            bin[t][v] = bits[4 * v + t];
}

void hexload(gl4_16array hexinbin)
{
    glfile f;
    glbegin(&f, "hex.dat");
    glbits(&f, hexinbin);
    glend(&f);
}
