// Reading the table files: the integers of one file, in place in pieces of the file,
// with the first problem returned to the loader.
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <io.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include "tablefile.h"

// The integers a file needs must end within its first glmaxbytes bytes: this ends the
// reading of endless files (a device, a pipe) that hold only white space or zeros. One
// byte more is read, so that an integer whose last digit is the last byte allowed is
// seen to end there.
static const long glmaxbytes = 1L << 20;

// Record that the file cannot be opened or read.
static int glunreadable(glfile *f)
{
    glerror *e = f->err;
    e->kind = tablecantopen;
    e->folder = f->folder;
    e->file = f->name;
    e->integer = e->entry = 0;
    e->table = "";
    e->why[0] = 0;
    return 0;
}

// Record a damaged table file, naming the integer (entry `index` of the table being read).
static int glrecord(const glfile *f, int index, const char *problem)
{
    glerror *e = f->err;
    e->kind = tabledamaged;
    e->folder = f->folder;
    e->file = f->name;
    e->integer = f->entry + index;
    e->entry = index;
    e->table = f->table;
    snprintf(e->why, sizeof e->why, "%s", problem);
    return 0;
}

// Record the first of the table's entries 1 to n whose value lies outside lo..hi; 1 when
// there is none.
static int glrange(const glfile *f, int n)
{
    for (int j = 0; j < n; j++)
        if (f->dest[j] < f->lo || f->dest[j] > f->hi) {
            char problem[80];
            snprintf(problem, sizeof problem, "is %d, not within %d and %d", f->dest[j], f->lo,
                     f->hi);
            return glrecord(f, j + 1, problem);
        }
    return 1;
}

// Record a damaged table file at entry `index` of the table being read, after any entry
// before it whose value is outside the table's range: the first problem in the file is
// the one recorded. Returns 0.
static int gldamaged(const glfile *f, int index, const char *problem)
{
    if (glrange(f, index - 1))
        glrecord(f, index, problem);
    return 0;
}

void glend(glfile *f)
{
#ifdef _WIN32
    if (f->stream != nullptr)
        fclose(f->stream);
    f->stream = nullptr;
#else
    if (f->fd >= 0)
        close(f->fd);
    f->fd = -1;
#endif
}

// Read the next piece of the file into buf and end it with a zero byte: 1, or 0 at the
// end of the file, or -1 with the problem recorded: a file that cannot be read (a
// directory, a read error) as one that can't be opened, a file whose integers do not end
// within glmaxbytes as damaged at entry `index` of the table being read.
static int glfill(glfile *f, int index)
{
    if (f->taken > glmaxbytes) {
        gldamaged(f, index, "is beyond the first 1048576 bytes of the file");
        return -1;
    }
    size_t want = sizeof f->buf - 1;
    if (static_cast<long>(want) > glmaxbytes + 1 - f->taken)
        want = static_cast<size_t>(glmaxbytes + 1 - f->taken);
#ifdef _WIN32
    // Binary mode: the file's own bytes are counted, as on POSIX systems.
    size_t n = fread(f->buf, 1, want, f->stream);
    if (n == 0 && ferror(f->stream)) {
        glunreadable(f);
        return -1;
    }
#else
    // One read() takes what the file holds up to the size of the piece: a whole shipped
    // file at once, and no second read to find its end.
    ssize_t got;
    while ((got = read(f->fd, f->buf, want)) < 0 && errno == EINTR) {}
    if (got < 0) {
        glunreadable(f);
        return -1;
    }
    size_t n = static_cast<size_t>(got);
#endif
    f->buf[n] = 0;
    f->at = f->buf;
    f->end = f->buf + n;
    f->taken += static_cast<long>(n);
    return n > 0;
}

int glpath(const char *folder, const char *name, char *path, size_t size)
{
#ifdef _WIN32
    const char *separators = "/\\:";
#else
    const char *separators = "/";
#endif
    size_t dirlength = folder != nullptr ? strlen(folder) : 0, namelength = strlen(name);
    int separator = dirlength > 0 && strchr(separators, folder[dirlength - 1]) == nullptr;
    size_t length = dirlength + static_cast<size_t>(separator) + namelength;
    size_t kept = length < size ? length : size - 1;
    // As much of the folder, the separator and the name as fits.
    size_t n = dirlength < kept ? dirlength : kept;
    if (n > 0)
        memcpy(path, folder, n);
    if (separator && n < kept)
        path[n++] = '/';
    if (n < kept)
        memcpy(path + n, name, kept - n);
    path[kept] = 0;
    return length < size;
}

// Open the file `name` of `folder`, whose path is built here, where the room for it is
// needed; 0 when the path is too long or the file cannot be opened.
#ifdef __GNUC__
__attribute__((noinline))
#endif
static int
glopenin(glfile *f, const char *folder, const char *name)
{
    char path[4096];
    if (!glpath(folder, name, path, sizeof path))
        return 0;
#ifdef _WIN32
    f->stream = fopen(path, "rb");
    return f->stream != nullptr;
#else
    while ((f->fd = open(path, O_RDONLY)) < 0 && errno == EINTR) {}
    return f->fd >= 0;
#endif
}

int glbegin(glfile *f, const char *folder, const char *name, glerror *err)
{
    f->fd = -1;
    f->stream = nullptr;
    f->err = err;
    f->folder = folder != nullptr && folder[0] != 0 ? folder : nullptr;
    f->name = name;
    f->entry = 0;
    f->table = "";
    f->dest = nullptr;
    f->lo = f->hi = 0;
    f->taken = 0;
    f->at = f->end = f->buf;
    f->buf[0] = 0;
    if (f->folder != nullptr) {
        if (!glopenin(f, f->folder, name))
            return glunreadable(f);
    } else {
#ifdef _WIN32
        f->stream = fopen(name, "rb");
        if (f->stream == nullptr)
            return glunreadable(f);
#else
        // No program is started while a table file is open, so no O_CLOEXEC (on musl it
        // costs a system call of its own).
        while ((f->fd = open(name, O_RDONLY)) < 0 && errno == EINTR) {}
        if (f->fd < 0)
            return glunreadable(f);
#endif
    }
#ifdef _WIN32
    // The file is read in pieces into buf: no second buffer in the stream.
    setvbuf(f->stream, nullptr, _IONBF, 0);
#endif
    if (glfill(f, 1) < 0) {  // the first piece: all of the shipped files
        glend(f);
        return 0;
    }
    return 1;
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
// take it only at the end of a piece. Returns the reading position after the integer,
// or null with the problem recorded.
static const unsigned char *glslowread(glfile *f, const unsigned char *p, int j, int *value)
{
    for (;;) {
        while (glclass.of[*p] == glwhite)
            p++;
        if (p != f->end)
            break;
        int more = glfill(f, j);
        if (more < 0)
            return nullptr;
        if (more == 0) {
            gldamaged(f, j, "is missing");
            return nullptr;
        }
        p = f->at;
    }
    int negative = *p == '-';
    if (*p == '+' || *p == '-') {
        if (++p == f->end) {
            if (glfill(f, j) < 0)
                return nullptr;
            p = f->at;
        }
    }
    if (glclass.of[*p] != gldigit) {
        gldamaged(f, j, "is not a decimal integer");
        return nullptr;
    }
    int v = 0;
    for (;;) {
        for (; glclass.of[*p] == gldigit; p++) {
            v = v * 10 + (*p - '0');
            if (v >= glmaxint) {
                char problem[80];
                snprintf(problem, sizeof problem, "is out of range, not within %d and %d", f->lo,
                         f->hi);
                gldamaged(f, j, problem);
                return nullptr;
            }
        }
        if (p != f->end)
            break;
        int more = glfill(f, j);
        if (more < 0)
            return nullptr;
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
// recorded.
int gltable(glfile *f, const char *table, int count, int lo, int hi, int *dest)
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
            if (p == nullptr)
                return 0;
        }
    }
    f->at = p;
    int inrange = 1;
    for (int j = 0; j < count; j++)
        // cppcheck-suppress uninitvar ; the loop above wrote all `count` entries
        inrange &= dest[j] >= lo && dest[j] <= hi;
    if (!inrange && !glrange(f, count))
        return 0;
    f->entry += count;
    return 1;
}

int glbits(glfile *f, gl4_16array bin)
{
    int bits[64];
    if (!gltable(f, "the bit patterns", 64, 0, 1, bits))
        return 0;
    for (int v = 0; v < 16; v++)
        for (int t = 0; t < 4; t++)
            bin[t][v] = bits[4 * v + t];
    return 1;
}
