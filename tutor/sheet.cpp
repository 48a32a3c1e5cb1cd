// A worksheet read line by line, the way students write it.
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "bits.h"
#include "names.h"
#include "sheet.h"
#include "text.h"

namespace {

// The characters between the groups of a value.
int separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\v' || c == '\f'; }

// What is wrong with the character at p, which is no digit: why, and the fix for a
// letter that looks like a digit.
void notadigit(const char *p, char *why, int whysize, char *fix, int fixsize)
{
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
        snprintf(why, whysize, "a control character is not a hexadecimal or binary digit");
        return;
    }
    char shown[8] = {c < 0x80 ? static_cast<char>(c) : '?', 0};
    if (c >= 0x80) {
        // The whole character, when it is valid UTF-8.
        char bytes[5] = {};
        size_t n = 1;
        while (n < 4 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
            n++;
        memcpy(bytes, p, n);
        safetext(bytes, shown, sizeof shown);
    }
    snprintf(why, whysize, "'%s' is not a hexadecimal or binary digit", shown);
    if (c == 'o' || c == 'O')
        snprintf(fix, fixsize, "did you mean 0?");
    else if (c == 'l' || c == 'I' || c == 'i')
        snprintf(fix, fixsize, "did you mean 1?");
}

// n bits from the digits, each a binary digit (per 1) or a hexadecimal one (per 4).
void digitbits(const char *digits, int n, int per, int *bits)
{
    for (int i = 0; i < n / per; i++)
        for (int j = 0; j < per; j++)
            bits[per * i + j] = digitvalue(digits[i]) >> (per - 1 - j) & 1;
}

}  // namespace

int readvaluetext(int kind, const char *text, int *bits, char *why, int whysize, char *fix,
                  int fixsize)
{
    const int n = valuesize(kind);
    fix[0] = 0;
    char digits[80];
    int count = 0, tokens = 0, hexmarked = 0;
    // The groups read as decimal S-box entries, where each is one.
    int entries[8], nentries = 0, decimal = 1, twodigits = -1;
    for (const char *p = text;;) {
        while (*p != 0 && separator(*p))
            p++;
        if (*p == 0)
            break;
        const char *t = p;
        size_t length = 0;
        while (t[length] != 0 && !separator(t[length]))
            length++;
        p = t + length;
        tokens++;
        int marked = 0;
        if (length > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
            t += 2;
            length -= 2;
            marked = 1;
        }
        if (length > 1 && (t[length - 1] == 'h' || t[length - 1] == 'H')) {
            length--;
            marked = 1;
        }
        hexmarked |= marked;
        if (!marked && length <= 2 && strspn(t, "0123456789") >= length) {
            int value = length == 2 ? 10 * (t[0] - '0') + t[1] - '0' : t[0] - '0';
            if (length == 2 && twodigits < 0)
                twodigits = value;
            if (nentries < 8)
                entries[nentries] = value;
            nentries++;
        } else {
            decimal = 0;
        }
        for (size_t i = 0; i < length; i++) {
            if (digitvalue(t[i]) < 0) {
                notadigit(t + i, why, whysize, fix, fixsize);
                return 0;
            }
            if (count < static_cast<int>(sizeof digits))
                digits[count] = t[i];
            count++;
        }
    }
    // The digits as text, when they fit (a value has at most 66 with a "0b").
    const int fits = count < static_cast<int>(sizeof digits);
    digits[fits ? count : 0] = 0;
    const int binary = fits && count > 0 && strspn(digits, "01") == static_cast<size_t>(count);
    if (!hexmarked && count == n && binary) {
        digitbits(digits, n, 1, bits);
        return 1;
    }
    if (count == n / 4 && count > 0) {
        digitbits(digits, n, 4, bits);
        return 1;
    }
    if (count == n + 2 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B') &&
        strspn(digits + 2, "01") == static_cast<size_t>(n)) {
        digitbits(digits + 2, n, 1, bits);
        return 1;
    }
    // Decimal S-box entries, as the tables show them.
    if (decimal && n == 4 && nentries == 1 && entries[0] <= 15) {
        unpackbits(static_cast<uint64_t>(entries[0]), 4, bits);
        return 1;
    }
    int small = 1;
    for (int i = 0; i < nentries && i < 8; i++)
        small = small && entries[i] <= 15;
    if (decimal && kind == sboxoutput && nentries == 8 && small) {
        for (int i = 0; i < 8; i++)
            unpackbits(static_cast<uint64_t>(entries[i]), 4, bits + 4 * i);
        return 1;
    }

    if (count == 0) {
        snprintf(why, whysize, "no value");
    } else if (decimal && n == 4 && nentries == 1) {
        snprintf(why, whysize, "an S-box's output is 4 bits, 0 to 15, not %d", entries[0]);
    } else if (count == n) {
        snprintf(why, whysize, "%d digits, not all 0 or 1: %d binary or %d hexadecimal", n, n,
                 n / 4);
    } else {
        snprintf(why, whysize, "%d bits are %d hexadecimal or %d binary digits, not %d", n, n / 4,
                 n, count);
    }
    if (hexmarked && binary && count == n)
        snprintf(fix, fixsize, "drop the 0x: these are %d binary digits", n);
    else if (decimal && kind == sboxoutput && twodigits >= 10 && twodigits <= 15)
        snprintf(fix, fixsize, "S-box outputs are 4 bits: %d is %c", twodigits,
                 digitchar(twodigits));
    else if (n == 28 && count == 8 && digits[0] == '0')
        snprintf(fix, fixsize, "C and D are 7 hexadecimal digits: drop the leading 0");
    return 0;
}

namespace {

// The text without the white space at its ends.
char *trim(char *text)
{
    while (isspace(static_cast<unsigned char>(*text)))
        text++;
    size_t n = strlen(text);
    while (n > 0 && isspace(static_cast<unsigned char>(text[n - 1])))
        text[--n] = 0;
    return text;
}

// Note a line that cannot be read.
void problem(worksheet *w, int line, const char *name, const char *why, const char *fix)
{
    w->unread++;
    if (w->nproblems >= worksheet::maxproblems)
        return;
    sheetproblem *p = &w->problems[w->nproblems++];
    p->line = line;
    char shown[sizeof p->name + 8];
    safetext(name, shown, sizeof shown);
    if (strlen(shown) > 40)
        snprintf(shown + 32, sizeof shown - 32, "...");
    snprintf(p->name, sizeof p->name, "%s", shown);
    snprintf(p->why, sizeof p->why, "%s", why);
    snprintf(p->fix, sizeof p->fix, "%s", fix);
}

// A worksheet being read: the run, the sheet, and the round the lines are about.
struct sheetreading {
    const desrecord *r;
    worksheet *w;
    int round;
};

// Take value v with the bits of line `number`.
void takevalue(sheetreading *s, int number, const char *name, valueid v, const int *bits)
{
    worksheet *w = s->w;
    const int index = valueindex(s->r, v), n = valuesize(v.kind);
    if (w->line[index] != 0) {
        if (memcmp(w->bits[index], bits, n * sizeof(int)) != 0) {
            char why[100];
            snprintf(why, sizeof why, "given twice, another value on line %d", w->line[index]);
            problem(w, number, name, why, "");
        }
        return;
    }
    memcpy(w->bits[index], bits, n * sizeof(int));
    w->line[index] = number;
    w->values++;
}

// The words of a line: where each begins, at most 64.
int splitwords(char *text, char **words)
{
    int n = 0;
    for (char *p = text; *p != 0 && n < 64;) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == 0)
            break;
        words[n++] = p;
        while (*p != 0 && *p != ' ' && *p != '\t')
            p++;
    }
    return n;
}

// Read a line without '=' or ':': the longest run of words that is a name and leaves
// a value that can be read; else the longest that is a name, or the first word.
void readunseparated(sheetreading *s, int number, char *text)
{
    char *words[64];
    const int n = splitwords(text, words);
    if (n == 0)
        return;
    char why[100], fix[80], name[256];
    int best = 0;
    valueid v;
    for (int k = n; k >= 1; k--) {
        const char *end = k < n ? words[k] : text + strlen(text);
        snprintf(name, sizeof name, "%.*s", static_cast<int>(end - words[0]), words[0]);
        char namewhy[100], namefix[80];
        int result = readname(s->r, trim(name), s->round, &v, namewhy, sizeof namewhy, namefix,
                              sizeof namefix);
        if (result == 0)
            continue;
        if (result > 0) {
            int bits[64];
            char valuewhy[100], valuefix[80];
            if (k == n) {
                s->w->blank++;  // a name with nothing after it
                return;
            }
            if (readvaluetext(v.kind, end, bits, valuewhy, sizeof valuewhy, valuefix,
                              sizeof valuefix)) {
                s->round = nameround(s->r, v) > 0 ? nameround(s->r, v) : s->round;
                takevalue(s, number, name, v, bits);
                return;
            }
            if (best == 0) {
                snprintf(why, sizeof why, "%s", valuewhy);
                snprintf(fix, sizeof fix, "%s", valuefix);
            }
        } else if (best == 0) {
            snprintf(why, sizeof why, "%s", namewhy);
            snprintf(fix, sizeof fix, "%s", namefix);
        }
        if (best == 0)
            best = k;
    }
    if (best == 0) {
        // No run of words is a name: the first word is what is wrong.
        snprintf(name, sizeof name, "%.*s", static_cast<int>(strcspn(words[0], " \t")), words[0]);
        readname(s->r, name, s->round, &v, why, sizeof why, fix, sizeof fix);
        problem(s->w, number, name, why, fix);
        return;
    }
    const char *end = best < n ? words[best] : text + strlen(text);
    snprintf(name, sizeof name, "%.*s", static_cast<int>(end - words[0]), words[0]);
    problem(s->w, number, trim(name), why, fix);
}

// Read one line of the worksheet.
void readsheetline(sheetreading *s, int number, char *line)
{
    char *comment = strchr(line, '#');
    if (comment != nullptr)
        *comment = 0;
    char *text = trim(line);
    if (*text == 0)
        return;
    char *sep = strpbrk(text, "=:");
    if (sep == nullptr) {
        readunseparated(s, number, text);
        return;
    }
    *sep = 0;
    char *name = trim(text), *value = trim(sep + 1);
    char why[100], fix[80];
    valueid v;
    if (*name == 0) {
        problem(s->w, number, "", "no name before the value", "");
        return;
    }
    if (readname(s->r, name, s->round, &v, why, sizeof why, fix, sizeof fix) <= 0) {
        problem(s->w, number, name, why, fix);
        return;
    }
    s->round = nameround(s->r, v) > 0 ? nameround(s->r, v) : s->round;
    if (*value == 0) {
        s->w->blank++;  // not filled in
        return;
    }
    int bits[64];
    if (!readvaluetext(v.kind, value, bits, why, sizeof why, fix, sizeof fix)) {
        problem(s->w, number, name, why, fix);
        return;
    }
    takevalue(s, number, name, v, bits);
}

// The next character of the text as UTF-8 bytes into out (at most 4), or 0 at its end.
// UTF-8 text is passed on byte by byte, a zero byte as 0x01 (a control character);
// UTF-16 is decoded, a code unit that is no character as U+FFFD.
int nextcharacter(const unsigned char **at, const unsigned char *end, int encoding,
                  unsigned char *out)
{
    const unsigned char *p = *at;
    if (p >= end)
        return 0;
    if (encoding == sheetutf8 || encoding == sheetutf8mark) {
        *at = p + 1;
        out[0] = p[0] == 0 ? 1 : p[0];
        return 1;
    }
    auto unit = [&](const unsigned char *q) {
        return encoding == sheetutf16le ? q[0] | q[1] << 8 : q[0] << 8 | q[1];
    };
    if (end - p < 2) {
        *at = end;
        out[0] = '?';
        return 1;
    }
    unsigned long c = static_cast<unsigned long>(unit(p));
    p += 2;
    if (c >= 0xD800 && c <= 0xDBFF && end - p >= 2 && unit(p) >= 0xDC00 && unit(p) <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned long>(unit(p)) - 0xDC00);
        p += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;
    }
    *at = p;
    if (c == 0)
        c = 1;
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | c >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | c >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | c >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

void readsheetbytes(const unsigned char *bytes, long size, const desrecord *r, worksheet *w)
{
    memset(w, 0, sizeof *w);
    const unsigned char *at = bytes, *end = bytes + size;
    w->encoding = sheetutf8;
    if (size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        w->encoding = sheetutf8mark;
        at += 3;
    } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        w->encoding = sheetutf16le;
        at += 2;
    } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        w->encoding = sheetutf16be;
        at += 2;
    }
    sheetreading s = {r, w, 1};
    char line[longestsheetline + 8];
    int kept = 0, number = 0, lf = 0, crlf = 0, cronly = 0, aftercr = 0;
    long length = 0;
    unsigned char c[4];
    for (int n;;) {
        n = nextcharacter(&at, end, w->encoding, c);
        const int ends = n == 0 || c[0] == '\n' || c[0] == '\r';
        if (n == 1 && c[0] == '\n' && aftercr) {
            aftercr = 0;  // the LF of a CR LF: the line has ended at the CR
            crlf++;
            cronly--;
            continue;
        }
        if (ends && (n > 0 || length > 0)) {
            number++;
            line[kept] = 0;
            if (length > longestsheetline)
                problem(w, number, "", "the line is longer than 254 characters", "");
            else
                readsheetline(&s, number, line);
            kept = 0;
            length = 0;
        }
        if (n == 0)
            break;
        aftercr = c[0] == '\r';
        cronly += c[0] == '\r';
        lf += c[0] == '\n';
        if (ends)
            continue;
        length += n;
        if (kept + n <= longestsheetline + 1) {
            memcpy(line + kept, c, static_cast<size_t>(n));
            kept += n;
        }
    }
    w->lineends = lf + crlf == 0 && cronly > 0 ? sheetcronly : crlf > lf ? sheetcrlf : sheetlf;
}

int readworksheet(const char *path, const desrecord *r, worksheet *w)
{
    static unsigned char bytes[longestsheet + 1];
    const int fromstdin = strcmp(path, "-") == 0;
    FILE *in = fromstdin ? stdin : fopen(path, "rb");
    memset(w, 0, sizeof *w);
    if (in == nullptr) {
        w->fileproblem = sheetcannotopen;
        return w->fileproblem;
    }
#ifdef _WIN32
    if (fromstdin)
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    size_t size = 0, got = 0;
    while (size < sizeof bytes && (got = fread(bytes + size, 1, sizeof bytes - size, in)) > 0)
        size += got;
    const int failed = ferror(in);
    if (!fromstdin)
        fclose(in);
    if (failed) {
        w->fileproblem = sheetcannotread;
        return w->fileproblem;
    }
    if (size > static_cast<size_t>(longestsheet)) {
        w->fileproblem = sheettoolong;
        w->longline = 1;
        for (long i = 0; i < longestsheet; i++)
            w->longline += bytes[i] == '\n';
        return w->fileproblem;
    }
    readsheetbytes(bytes, static_cast<long>(size), r, w);
    return sheetfine;
}
