// Names of values as people write them.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "names.h"

namespace {

// The longest name read, normalized.
const int longestname = 64;

// Append c to out (size bytes); 0 when it does not fit.
int put(char *out, int *n, int size, char c)
{
    if (*n + 1 >= size)
        return 0;
    out[(*n)++] = c;
    out[*n] = 0;
    return 1;
}

// The signs people write for xor, for the exponent -1 and for an ellipsis, and what a
// normalized name has for them.
const struct {
    const char *sign, *stands;
} signs[] = {
    {"\xe2\x8a\x95", "+"},           // U+2295, the circled plus
    {"xor", "+"},                    // in any case
    {"^-", "-"},                     // IP^-1
    {"^", "+"},                      //
    {"\xe2\x81\xbb\xc2\xb9", "-1"},  // superscript minus one
    {"\xe2\x80\xa6", "..."},         // U+2026, the ellipsis
    {".", "..."},                    // a run of dots
};

// Whether the text at p begins with `sign`, the case of ASCII letters not mattering.
int beginswith(const char *p, const char *sign)
{
    for (; *sign != 0; p++, sign++)
        if (tolower(static_cast<unsigned char>(*p)) != tolower(static_cast<unsigned char>(*sign)))
            return 0;
    return 1;
}

// The name lower-cased, without blanks and underscores, brackets as parentheses, the
// signs above as what they stand for (a run of dots or ellipses as one "..."), and a
// number in parentheses after a letter without them (K(1) as k1). 0 when it is too long.
int normalize(const char *name, char *out, int size)
{
    int n = 0;
    out[0] = 0;
    for (const char *p = name; *p != 0;) {
        const char *stands = nullptr;
        size_t length = 1;
        for (const auto &s : signs) {
            length = strlen(s.sign);
            if (beginswith(p, s.sign)) {
                stands = s.stands;
                break;
            }
        }
        if (stands == nullptr) {
            length = 1;
            unsigned char c = static_cast<unsigned char>(*p);
            static const char dropped[] = " \t\r\n\v\f_";
            char one[2] = {static_cast<char>(c < 0x80 ? tolower(c) : '?'), 0};
            if (c == '[' || c == '{')
                one[0] = '(';
            else if (c == ']' || c == '}')
                one[0] = ')';
            stands = c != 0 && strchr(dropped, c) != nullptr ? "" : one;
            for (const char *q = stands; *q != 0; q++)
                if (!put(out, &n, size, *q))
                    return 0;
            p += length;
            continue;
        }
        p += length;
        if (strcmp(stands, "...") == 0 && n >= 3 && strcmp(out + n - 3, "...") == 0)
            continue;  // the ellipsis goes on
        for (const char *q = stands; *q != 0; q++)
            if (!put(out, &n, size, *q))
                return 0;
    }
    // A number in parentheses after a letter: without them.
    for (char *open = strchr(out, '('); open != nullptr; open = strchr(open + 1, '(')) {
        size_t digits = strspn(open + 1, "0123456789");
        if (open > out && isalpha(static_cast<unsigned char>(open[-1])) && digits > 0 &&
            open[1 + digits] == ')') {
            memmove(open, open + 1, digits);
            memmove(open + digits, open + digits + 2, strlen(open + digits + 2) + 1);
        }
    }
    return 1;
}

// Whether `text` is `pattern` in full, where '#' in the pattern stands for a number of
// one or two digits (into numbers, in order) and every other character for itself.
int matches(const char *text, const char *pattern, int *numbers)
{
    int count = 0;
    for (; *pattern != 0; pattern++) {
        if (*pattern != '#') {
            if (*text++ != *pattern)
                return 0;
            continue;
        }
        int n = 0, digits = 0;
        for (; isdigit(static_cast<unsigned char>(*text)); text++, digits++)
            n = 10 * n + *text - '0';
        if (digits < 1 || digits > 2)
            return 0;
        numbers[count++] = n;
    }
    return *text == 0;
}

// "s" and the plural ending for a count.
const char *plural(int n) { return n == 1 ? "" : "s"; }

// A value of round i + 1 (the round that takes Ri), named with the round key k (0: not
// named): 1, or -1 with why.
int roundvalue(const desrecord *r, int kind, int i, int key, valueid *v, char *why, int whysize)
{
    if (i >= r->rounds) {
        snprintf(why, whysize, "there is no round with R%d in %d round%s", i, r->rounds,
                 plural(r->rounds));
        return -1;
    }
    v->kind = kind;
    v->n = i + 1;
    int uses = r->round[i].key;
    if (key != 0 && key != uses) {
        snprintf(why, whysize, "round %d (the one with R%d) uses K%d when %s, not K%d", i + 1, i,
                 uses, r->decrypt ? "decrypting" : "encrypting", key);
        return -1;
    }
    return 1;
}

// A numbered value Cn, Dn, Kn, Ln, Rn, Cn Dn: 1, or -1 with why.
int numberedvalue(const desrecord *r, int kind, const char *letters, int n, valueid *v, char *why,
                  int whysize)
{
    *v = {kind, n, 0};
    if (kind == roundkey && n == 0) {
        snprintf(why, whysize, "there is no K0: the key schedule makes K1 to K%d", r->rounds);
        return -1;
    }
    if (n <= r->rounds)
        return 1;
    snprintf(why, whysize, "there is no %s%d in %d round%s", letters, n, r->rounds,
             plural(r->rounds));
    return -1;
}

// How the numbers of a name's form are read.
enum nameshape {
    shapefixed,        // no numbers: the value `n` of the form
    shapenumber,       // n: Cn, Dn, Kn, Ln, Rn
    shapepair,         // n twice: Cn Dn, Ln Rn
    shapepreoutput,    // Rn Ln, n the rounds
    shapecontext,      // the round of the lines before
    shaperound,        // the R the round takes
    shaperoundkey,     // that R and the round key
    shapekeyround,     // the round key and the R
    shapeboxround,     // the S-box and the R
    shapeboxroundkey,  // the S-box, the R and the round key
    shapeboxcontext,   // the S-box twice, Sb(Bb), in the round of the lines before
    shapedirection,    // the result under the direction's word: n 0 encrypting, 1 decrypting
};

struct nameform {
    const char *pattern;  // normalized, '#' for a number
    int kind;             // a valuekind
    int shape;            // a nameshape
    int n;                // shapefixed: the number; shapedirection: the direction
    const char *letters;  // the letters of a numbered name, for messages
};

const nameform forms[] = {
    {"result", resultblock, shapefixed, 0, ""},
    {"ip-1", resultblock, shapefixed, 0, ""},
    {"inverseip", resultblock, shapefixed, 0, ""},
    {"ciphertext", resultblock, shapedirection, 0, ""},
    {"plaintext", resultblock, shapedirection, 1, ""},
    {"preoutput", preoutputblock, shapefixed, 0, ""},
    {"r#l#", preoutputblock, shapepreoutput, 0, ""},
    {"k+", keyhalves, shapefixed, 0, ""},
    {"c#d#", keyhalves, shapepair, 0, "C"},
    {"ip", initialhalves, shapefixed, 0, ""},
    {"l#r#", initialhalves, shapepair, 0, "L"},
    {"e(r#)", expandedhalf, shaperound, 0, ""},
    {"e", expandedhalf, shapecontext, 0, ""},
    {"e(r#)+k#", keyedexpansion, shaperoundkey, 0, ""},
    {"e(r#)+k", keyedexpansion, shaperound, 0, ""},
    {"k#+e(r#)", keyedexpansion, shapekeyround, 0, ""},
    {"k+e(r#)", keyedexpansion, shaperound, 0, ""},
    {"e+k", keyedexpansion, shapecontext, 0, ""},
    {"k+e", keyedexpansion, shapecontext, 0, ""},
    {"s#(r#,k#)", sboxentry, shapeboxroundkey, 0, ""},
    {"s#(r#,k)", sboxentry, shapeboxround, 0, ""},
    {"s#(r#)", sboxentry, shapeboxround, 0, ""},
    {"s#(b#)", sboxentry, shapeboxcontext, 0, ""},
    {"s(r#,k#)", sboxoutput, shaperoundkey, 0, ""},
    {"s(r#,k)", sboxoutput, shaperound, 0, ""},
    {"s(r#)", sboxoutput, shaperound, 0, ""},
    {"s1(b1)...s8(b8)", sboxoutput, shapecontext, 0, ""},
    {"s1(b1)s2(b2)s3(b3)s4(b4)s5(b5)s6(b6)s7(b7)s8(b8)", sboxoutput, shapecontext, 0, ""},
    {"f(r#,k#)", roundfunction, shaperoundkey, 0, ""},
    {"f(r#,k)", roundfunction, shaperound, 0, ""},
    {"f(r#)", roundfunction, shaperound, 0, ""},
    {"f", roundfunction, shapecontext, 0, ""},
    {"c#", keyhalfc, shapenumber, 0, "C"},
    {"d#", keyhalfd, shapenumber, 0, "D"},
    {"k#", roundkey, shapenumber, 0, "K"},
    {"l#", blockhalfl, shapenumber, 0, "L"},
    {"r#", blockhalfr, shapenumber, 0, "R"},
};

// The value a form names with the numbers x: 1, 0 when it names none (S9), -1 when it
// names none of this run, with why.
int formvalue(const desrecord *r, const nameform *f, const int *x, int round, valueid *v, char *why,
              int whysize)
{
    const int context = (round >= 1 && round <= r->rounds ? round : 1) - 1;
    *v = {f->kind, f->n, 0};
    switch (f->shape) {
    case shapefixed:
        return 1;
    case shapenumber:
        return numberedvalue(r, f->kind, f->letters, x[0], v, why, whysize);
    case shapepair:
        if (x[0] != x[1])
            return 0;
        if (f->kind == initialhalves && x[0] != 0) {
            snprintf(why, whysize, "of the halves side by side only L0 R0 (IP's) is a value");
            return -1;
        }
        *v = {f->kind, x[0], 0};
        if (x[0] <= r->rounds)
            return 1;
        snprintf(why, whysize, "there is no C%d D%d in %d round%s", x[0], x[0], r->rounds,
                 plural(r->rounds));
        return -1;
    case shapepreoutput:
        if (x[0] != x[1])
            return 0;
        if (x[0] == r->rounds)
            return 1;
        snprintf(why, whysize, "the preoutput is R%d L%d in %d round%s", r->rounds, r->rounds,
                 r->rounds, plural(r->rounds));
        return -1;
    case shapedirection:
        if (f->n == r->decrypt)
            return 1;
        snprintf(why, whysize, "the result is the %s when %s",
                 r->decrypt ? "Plaintext" : "Ciphertext", r->decrypt ? "decrypting" : "encrypting");
        return -1;
    case shapecontext:
        return roundvalue(r, f->kind, context, 0, v, why, whysize);
    case shaperound:
        return roundvalue(r, f->kind, x[0], 0, v, why, whysize);
    case shaperoundkey:
        return roundvalue(r, f->kind, x[0], x[1], v, why, whysize);
    case shapekeyround:
        return roundvalue(r, f->kind, x[1], x[0], v, why, whysize);
    default:
        break;
    }
    // The S-box forms.
    if (x[0] < 1 || x[0] > 8 || (f->shape == shapeboxcontext && x[1] != x[0]))
        return 0;
    int result = f->shape == shapeboxcontext
                     ? roundvalue(r, f->kind, context, 0, v, why, whysize)
                     : roundvalue(r, f->kind, x[1], f->shape == shapeboxroundkey ? x[2] : 0, v, why,
                                  whysize);
    v->box = x[0];
    return result;
}

// Whether two characters are easily taken for each other: l, i and 1, o and 0, s and 5.
int confusable(char a, char b)
{
    static const char *const pairs[] = {"l1", "i1", "o0", "s5", "li"};
    for (const char *pair : pairs)
        if ((a == pair[0] && b == pair[1]) || (a == pair[1] && b == pair[0]))
            return 1;
    return 0;
}

// How far apart two normalized names are: 2 for each character added, dropped or
// changed, 1 for a change between characters easily taken for each other.
int namedistance(const char *a, const char *b)
{
    int la = static_cast<int>(strlen(a)), lb = static_cast<int>(strlen(b));
    if (la >= longestname || lb >= longestname)
        return 1000;
    int row[longestname + 1], next[longestname + 1];
    for (int j = 0; j <= lb; j++)
        row[j] = 2 * j;
    for (int i = 1; i <= la; i++) {
        next[0] = 2 * i;
        for (int j = 1; j <= lb; j++) {
            int change = a[i - 1] == b[j - 1] ? 0 : confusable(a[i - 1], b[j - 1]) ? 1 : 2;
            int best = row[j - 1] + change;
            best = row[j] + 2 < best ? row[j] + 2 : best;
            best = next[j - 1] + 2 < best ? next[j - 1] + 2 : best;
            next[j] = best;
        }
        memcpy(row, next, (lb + 1) * sizeof(int));
    }
    return row[lb];
}

// The name of this run nearest to the normalized name `norm`, into text; 0 when none
// is near: one character taken for another (l for 1), or one added, dropped or
// changed in a name of four characters or more.
int nearestname(const desrecord *r, const char *norm, char *text, int size)
{
    int best = 1000;
    const int count = valuecount(r);
    for (int i = 0; i < count; i++) {
        char name[16] = "", candidate[longestname] = "";
        valueid v = valueat(r, i);
        valuename(r, v, name, sizeof name);
        if (!normalize(name, candidate, sizeof candidate))
            continue;
        int d = namedistance(norm, candidate);
        int length = static_cast<int>(strlen(candidate));
        if (d < best && (d <= 1 || (d <= 2 && length >= 4 && strlen(norm) >= 4))) {
            best = d;
            snprintf(text, size, "%s", name);
        }
    }
    return best < 1000;
}

}  // namespace

int readname(const desrecord *r, const char *name, int round, valueid *v, char *why, int whysize,
             char *fix, int fixsize)
{
    char norm[longestname] = "";
    fix[0] = 0;
    *v = {keyhalfc, 0, 0};
    if (normalize(name, norm, sizeof norm)) {
        for (const nameform &f : forms) {
            int x[3] = {};
            if (!matches(norm, f.pattern, x))
                continue;
            int result = formvalue(r, &f, x, round, v, why, whysize);
            if (result != 0)
                return result;
            break;
        }
        char near[16];
        if (nearestname(r, norm, near, sizeof near))
            snprintf(fix, fixsize, "did you mean %s?", near);
    }
    snprintf(why, whysize, "not the name of a value (destrace --help lists them)");
    return 0;
}

int nameround(const desrecord *r, valueid v)
{
    int step = valuestep(r, v) - 17;
    if (step < 0 || step > r->rounds)
        return 0;
    if (v.kind == blockhalfl || v.kind == blockhalfr || v.kind == initialhalves)
        return v.n < r->rounds ? v.n + 1 : r->rounds;
    return step;
}
