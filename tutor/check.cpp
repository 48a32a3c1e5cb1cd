// A worksheet checked against a recorded run.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "check.h"
#include "bits.h"
#include "entry.h"
#include "mistakes.h"
#include "output.h"
#include "text.h"
#include "textline.h"
#include "tracerows.h"

int readhandvalue(const desrecord * /*r*/, valueid v, const char *text, int *bits, char *why,
                  int whysize)
{
    const int n = valuesize(v.kind);
    char digits[80];
    int count = 0, binary = 1;
    for (const char *p = text; *p; p++) {
        if (isspace(static_cast<unsigned char>(*p)))
            continue;
        if (digitvalue(*p) < 0) {
            char c[2] = {*p, 0}, shown[80];
            quote(c, shown);
            snprintf(why, whysize, "'%s' is not a hexadecimal or binary digit", shown);
            return 0;
        }
        binary = binary && (*p == '0' || *p == '1');
        if (count < static_cast<int>(sizeof digits))
            digits[count] = *p;
        count++;
    }
    if (count == n && binary) {
        for (int j = 0; j < n; j++)
            bits[j] = digits[j] - '0';
        return 1;
    }
    if (count == n / 4 && count > 0) {
        for (int i = 0; i < n / 4; i++)
            for (int j = 0; j < 4; j++)
                bits[4 * i + j] = digitvalue(digits[i]) >> (3 - j) & 1;
        return 1;
    }
    if (count == 0)
        snprintf(why, whysize, "no value");
    else if (count == n)
        snprintf(why, whysize, "%d digits, not all 0 or 1: %d binary or %d hexadecimal", n, n,
                 n / 4);
    else
        snprintf(why, whysize, "%d bits are %d hexadecimal or %d binary digits, not %d", n, n / 4,
                 n, count);
    return 0;
}

// How value v is made, for the line that names its inputs: " with PC-2", " by xor", ...
static void howmade(const desrecord *r, valueid v, char *text, int size)
{
    switch (v.kind) {
    case valc:
    case vald:
        if (v.n == 0)
            snprintf(text, size, "the key with PC-1");
        else
            snprintf(text, size, " with %d left shift%s", ksshifts(v.n - 1),
                     ksshifts(v.n - 1) == 1 ? "" : "s");
        break;
    case valk:
        snprintf(text, size, " with PC-2");
        break;
    case vall:
    case valr:
        if (v.n == 0)
            snprintf(text, size, "the block with IP");
        else
            snprintf(text, size, "%s", v.kind == vall ? ", as it is" : " by xor");
        break;
    case vale:
        snprintf(text, size, " with E");
        break;
    case valek:
        snprintf(text, size, " by xor");
        break;
    case valsbox:
        snprintf(text, size, " with S%d (its bits %d to %d)", v.box, 6 * v.box - 5, 6 * v.box);
        break;
    case vals:
        snprintf(text, size, " with S1 to S8");
        break;
    case valf:
        snprintf(text, size, " with P");
        break;
    case valpre:
        snprintf(text, size, ", R%d then L%d", r->rounds, r->rounds);
        break;
    default:
        snprintf(text, size, " with inverse IP");
        break;
    }
}

// "  Made from C1 (right) and D1 (not given) with PC-2."
static void tellinputs(const desrecord *r, const int *const *given, valueid v)
{
    valueid in[2];
    int count = valueinputs(r, v, in);
    char how[48];
    howmade(r, v, how, sizeof how);
    fputs("  Made from ", stdout);
    for (int j = 0; j < count; j++) {
        char name[16];
        valuename(r, in[j], name, sizeof name);
        const int *g = given[valueindex(r, in[j])];
        const char *state =
            g == nullptr                                                               ? "not given"
            : memcmp(g, valuebits(r, in[j]), valuesize(in[j].kind) * sizeof(int)) == 0 ? "right"
                                                                                       : "wrong";
        printf("%s%s (%s)", j == 0 ? "" : " and ", name, state);
    }
    printf("%s.\n", how);
}

void tellwrong(const destables *e, const desrecord *r, const int *const *given, valueid v,
               const int *value, int first, int reveal)
{
    const int n = valuesize(v.kind);
    if (reveal) {
        tracetable t;
        t.count = 0;
        addvalue(&t, "  yours", value, n, valuegroup(v.kind));
        addvalue(&t, "  right", valuebits(r, v), n, valuegroup(v.kind));
        addmarks(&t, value, valuebits(r, v), n, valuegroup(v.kind));
        printrows(&t);
    } else {
        int d = 0;
        for (int j = 0; j < n; j++)
            d += value[j] != valuebits(r, v)[j];
        printf("  %d of its %d bits differ%s.\n", d, n, d == 1 ? "s" : "");
    }
    tellinputs(r, given, v);
    if (first) {
        char text[80];
        if (findmistake(e, r, given, v, value, text, sizeof text))
            printf("  A usual mistake gives your value: %s.\n", text);
        else
            puts("  None of the usual mistakes gives your value.");
        return;
    }
    // Later values: whether they follow from the values given before them.
    desrecord from;
    mistake none = {nomistake, 0, -1};
    mistakenrun(e, r, &none, given, v, &from);
    if (memcmp(valuebits(&from, v), value, n * sizeof(int)) == 0)
        puts("  It follows from your values before it: the earlier mistake carried on.");
}

// A worksheet as it is read: the value given for each position in DES's order.
struct worksheet {
    char path[80];              // as messages show it
    int line[6 + 17 * 16];      // the line of each value given, 0 where none
    int bits[6 + 17 * 16][64];  // and its bits
    int problems;               // lines that could not be read
};

// Report a line that cannot be read: "destrace: FILE, line N: NAME: WHAT" on one line, or
// where that is longer than 80 columns on two or three.
static void problem(worksheet *w, int line, const char *what, const char *name)
{
    if (++w->problems <= 20) {
        char where[120], shown[80];
        snprintf(where, sizeof where, "destrace: %s, line %d:", w->path, line);
        quote(name, shown);
        size_t n = strlen(shown), all = strlen(where) + (n ? n + 3 : 1) + strlen(what);
        if (all <= 80)
            fprintf(stderr, "%s %s%s%s\n", where, shown, n ? ": " : "", what);
        else if (n == 0 || n + strlen(what) + 4 <= 80)
            fprintf(stderr, "%s\n  %s%s%s\n", where, shown, n ? ": " : "", what);
        else
            fprintf(stderr, "%s\n  %s:\n  %s\n", where, shown, what);
    } else if (w->problems == 21) {
        fprintf(stderr, "destrace: %s: more lines that cannot be read\n", w->path);
    }
}

// The text without the blanks at its end.
static void trimend(char *text)
{
    size_t n = strlen(text);
    while (n > 0 && isspace(static_cast<unsigned char>(text[n - 1])))
        text[--n] = 0;
}

// Split a line into name and value: at '=' or ':', or else after the longest run of
// words, up to the first word of digits, that is a name. 1 with v set and the value's
// text in *value; else 0, with what is wrong in why. The name as written goes to `name`
// (256 bytes).
static int splitline(const desrecord *r, char *text, valueid *v, const char **value, char *why,
                     int whysize, char *name)
{
    char *sep = strpbrk(text, "=:");
    if (sep != nullptr) {
        *sep = 0;
        *value = sep + 1;
        trimend(text);
        snprintf(name, 256, "%s", text + strspn(text, " \t"));
        return valueparse(r, text, v, why, whysize) > 0;
    }
    const char *start = text + strspn(text, " \t");
    const char *end = start + strcspn(start, " \t");  // the name's end
    snprintf(name, 256, "%.*s", static_cast<int>(end - start), start);
    int parsed = valueparse(r, name, v, why, whysize);
    for (const char *p = end; *p != 0;) {
        p += strspn(p, " \t");
        size_t length = strcspn(p, " \t");
        if (length == 0 || strspn(p, "0123456789abcdefABCDEF") >= length)
            break;  // the value begins
        p += length;
        char words[256];
        snprintf(words, sizeof words, "%.*s", static_cast<int>(p - start), start);
        valueid longer;
        char whynot[120];
        int result = valueparse(r, words, &longer, whynot, sizeof whynot);
        if (result != 0) {
            parsed = result;
            *v = longer;
            end = p;
            snprintf(name, 256, "%s", words);
            snprintf(why, whysize, "%s", whynot);
        }
    }
    *value = end;
    return parsed > 0;
}

// Read one line of the worksheet into w.
static void readsheetline(const desrecord *r, worksheet *w, int number, char *text)
{
    char *comment = strchr(text, '#');
    if (comment != nullptr)
        *comment = 0;
    if (text[strspn(text, " \t\r\f\v")] == 0)
        return;
    valueid v;
    const char *value = nullptr;
    char why[120], name[256];
    if (!splitline(r, text, &v, &value, why, sizeof why, name)) {
        problem(w, number, why, name);
        return;
    }
    int index = valueindex(r, v);
    if (w->line[index] != 0) {
        snprintf(why, sizeof why, "given twice (also on line %d)", w->line[index]);
        problem(w, number, why, name);
        return;
    }
    if (!readhandvalue(r, v, value, w->bits[index], why, sizeof why)) {
        problem(w, number, why, name);
        return;
    }
    w->line[index] = number;
}

int checkworksheet(const char *path, const destables *e, const desrecord *r)
{
    static worksheet w;
    memset(&w, 0, sizeof w);
    quote(path, w.path);
    FILE *in = strcmp(path, "-") == 0 ? stdin : fopen(path, "r");
    if (in == nullptr) {
        fprintf(stderr, "destrace: the worksheet %s cannot be opened\n", w.path);
        return checkunreadable;
    }
    char text[256];
    int number = 0, kept;
    long length, total = 0;
    while ((kept = readline(in, text, sizeof text, &length)) >= 0) {
        number++;
        total += length + 1;
        if (total > longestline) {
            problem(&w, number, "the worksheet is longer than 1 MiB", "");
            break;
        }
        if (length > kept)
            problem(&w, number, "the line is longer than 254 characters", "");
        else
            readsheetline(r, &w, number, text);
    }
    int failed = ferror(in);
    if (in != stdin)
        fclose(in);
    if (failed) {
        fprintf(stderr, "destrace: the worksheet %s cannot be read\n", w.path);
        return checkunreadable;
    }
    if (w.problems > 0)
        return checkunreadable;

    const int count = valuecount(r);
    const int *given[6 + 17 * 16] = {};
    int values = 0;
    for (int i = 0; i < count; i++)
        if (w.line[i] != 0) {
            given[i] = w.bits[i];
            values++;
        }
    if (values == 0) {
        fprintf(stderr, "destrace: the worksheet %s holds no values\n", w.path);
        return checkunreadable;
    }
    char block[17], key[17];
    hexdigits(r->block, 64, block);
    hexdigits(r->key, 64, key);
    char run[80] = "";
    if (r->rounds < 16)
        snprintf(run, sizeof run, ", %d round%s", r->rounds, r->rounds == 1 ? "" : "s");
    // On one line, or where that is longer than 80 columns on two.
    int fits = strlen(w.path) + strlen(run) <= 80 - 63;
    printf("Worksheet %s:%s%s %s under %s%s.\n\n", w.path, fits ? " " : "\n",
           r->decrypt ? "decrypting" : "encrypting", block, key, run);
    int right = 0, wrong = 0, firstwrong = -1;
    for (int i = 0; i < count; i++) {
        if (given[i] == nullptr)
            continue;
        valueid v = valueat(r, i);
        char name[16];
        valuename(r, v, name, sizeof name);
        if (memcmp(given[i], valuebits(r, v), valuesize(v.kind) * sizeof(int)) == 0) {
            printf("%-12sright\n", name);
            right++;
            continue;
        }
        printf("%-12swrong (line %d)\n", name, w.line[i]);
        tellwrong(e, r, given, v, given[i], firstwrong < 0, 1);
        if (firstwrong < 0)
            firstwrong = i;
        wrong++;
    }
    printf("\n%d value%s given: ", right + wrong, right + wrong == 1 ? "" : "s");
    if (wrong == 0) {
        puts(right + wrong == 1 ? "right." : "all right.");
        return checkright;
    }
    char name[16];
    valuename(r, valueat(r, firstwrong), name, sizeof name);
    printf("%d right, %d wrong; the first wrong one is %s on line %d.\n", right, wrong, name,
           w.line[firstwrong]);
    return checkwrong;
}
