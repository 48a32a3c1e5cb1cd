// The values of a run by name and in DES's order.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "values.h"

int valuesize(int kind)
{
    switch (kind) {
    case valc:
    case vald:
        return 28;
    case valk:
    case vale:
    case valek:
        return 48;
    case valsbox:
        return 4;
    case valpre:
    case valresult:
        return 64;
    default:
        return 32;
    }
}

int valuegroup(int kind)
{
    int n = valuesize(kind);
    return n == 28 ? 7 : n == 48 ? 6 : 4;
}

int *valuebits(desrecord *r, valueid v)
{
    desround *d = &r->round[(v.n > 0 ? v.n - 1 : 0) & 15];
    switch (v.kind) {
    case valc:
        return r->cd[v.n];
    case vald:
        return r->cd[v.n] + 28;
    case valk:
        return r->k[v.n - 1];
    case vall:
        return r->lr[v.n];
    case valr:
        return r->lr[v.n] + 32;
    case vale:
        return d->e;
    case valek:
        return d->ek;
    case valsbox:
        return d->s + 4 * (v.box - 1);
    case vals:
        return d->s;
    case valf:
        return d->f;
    case valpre:
        return r->preoutput;
    default:
        return r->result;
    }
}

const int *valuebits(const desrecord *r, valueid v)
{
    return valuebits(const_cast<desrecord *>(r), v);
}

void valuename(const desrecord *r, valueid v, char *name, int size)
{
    static const char letters[] = "CDKLR";
    int i = v.n - 1;  // a round's R is R(i), its key K(key)
    int key = r->round[i & 15].key;
    switch (v.kind) {
    case valc:
    case vald:
    case valk:
    case vall:
    case valr:
        snprintf(name, size, "%c%d", letters[v.kind], v.n);
        break;
    case vale:
        snprintf(name, size, "E(R%d)", i);
        break;
    case valek:
        snprintf(name, size, "E(R%d)+K%d", i, key);
        break;
    case valsbox:
        snprintf(name, size, "S%d(R%d,K%d)", v.box, i, key);
        break;
    case vals:
        snprintf(name, size, "S(R%d,K%d)", i, key);
        break;
    case valf:
        snprintf(name, size, "f(R%d,K%d)", i, key);
        break;
    case valpre:
        snprintf(name, size, "R%d L%d", r->rounds, r->rounds);
        break;
    default:
        snprintf(name, size, "%s", r->decrypt ? "Plaintext" : "Ciphertext");
        break;
    }
}

// A cursor over a normalized name.
struct namescan {
    const char *p;
};

// Whether the text at the cursor starts with `word`; if so, step over it.
static int take(namescan *s, const char *word)
{
    size_t n = strlen(word);
    if (strncmp(s->p, word, n) != 0)
        return 0;
    s->p += n;
    return 1;
}

// A number of one or two digits at the cursor, or -1.
static int number(namescan *s)
{
    int n = 0, digits = 0;
    for (; isdigit(static_cast<unsigned char>(*s->p)); s->p++)
        n = ++digits <= 2 ? 10 * n + *s->p - '0' : 0;
    return digits >= 1 && digits <= 2 ? n : -1;
}

// The round key named after `prefix` ("+k" or ",k"): its number, 0 when the prefix is
// not there or the number is left out, -1 when something else follows.
static int roundkey(namescan *s, const char *prefix)
{
    if (!take(s, prefix) || !isdigit(static_cast<unsigned char>(*s->p)))
        return 0;
    return number(s);
}

// The name lower-cased, without blanks, with "xor" and "^" as "+"; 0 when too long.
static int normalize(const char *name, char *out, int size)
{
    int n = 0;
    for (const char *p = name; *p; p++) {
        if (isspace(static_cast<unsigned char>(*p)))
            continue;
        char c = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
        if (c == '^') {
            c = '+';
        } else if (c == 'x' && tolower(static_cast<unsigned char>(p[1])) == 'o' &&
                   tolower(static_cast<unsigned char>(p[2])) == 'r') {
            c = '+';
            p += 2;
        }
        if (n + 1 >= size)
            return 0;
        out[n++] = c;
    }
    out[n] = 0;
    return 1;
}

// The value of round `round` (1 to rounds) named with the round key `key` (0: not named).
static int roundvalue(const desrecord *r, valueid *v, int i, int key, char *why, int whysize)
{
    if (i >= r->rounds) {
        snprintf(why, whysize, "there is no round with R%d in %d round%s", i, r->rounds,
                 r->rounds == 1 ? "" : "s");
        return -1;
    }
    v->n = i + 1;
    int uses = r->round[i].key;
    if (key != 0 && key != uses) {
        snprintf(why, whysize, "round %d (the one with R%d) uses K%d when %s, not K%d", i + 1, i,
                 uses, r->decrypt ? "decrypting" : "encrypting", key);
        return -1;
    }
    return 1;
}

int valueparse(const desrecord *r, const char *name, valueid *v, char *why, int whysize)
{
    char norm[64] = {};
    *v = {valc, 0, 0};
    const int rounds = r->rounds;
    const char *plural = rounds == 1 ? "" : "s";
    if (normalize(name, norm, sizeof norm)) {
        namescan s = {norm};
        if (strcmp(norm, "result") == 0 ||
            strcmp(norm, r->decrypt ? "plaintext" : "ciphertext") == 0) {
            *v = {valresult, 0, 0};
            return 1;
        }
        if (strcmp(norm, "preoutput") == 0) {
            *v = {valpre, 0, 0};
            return 1;
        }
        if (take(&s, "e(r")) {
            // E(Ri), or E(Ri)+K with the round key's number or without
            int i = number(&s), key = 0;
            int ok = i >= 0 && take(&s, ")");
            v->kind = vale;
            if (ok && *s.p != 0) {
                v->kind = valek;
                ok = strncmp(s.p, "+k", 2) == 0;
                key = roundkey(&s, "+k");
            }
            if (ok && key >= 0 && *s.p == 0)
                return roundvalue(r, v, i, key, why, whysize);
        } else if (norm[0] == 'f' || (norm[0] == 's' && strchr(norm, '(') != nullptr)) {
            // f(Ri,K), S(Ri,K), Sb(Ri,K), the round key's number or ",K" may be left out
            v->kind = norm[0] == 'f' ? valf : vals;
            s.p++;
            if (v->kind == vals && isdigit(static_cast<unsigned char>(*s.p))) {
                v->kind = valsbox;
                v->box = number(&s);
            }
            int i = take(&s, "(r") ? number(&s) : -1;
            int key = i >= 0 ? roundkey(&s, ",k") : -1;
            int box = v->kind != valsbox || (v->box >= 1 && v->box <= 8);
            if (box && key >= 0 && take(&s, ")") && *s.p == 0)
                return roundvalue(r, v, i, key, why, whysize);
        } else if (strchr(norm, 'l') != nullptr && take(&s, "r")) {
            // Rn Ln, the preoutput
            int a = number(&s), b = take(&s, "l") ? number(&s) : -1;
            if (a >= 0 && a == b && *s.p == 0) {
                *v = {valpre, 0, 0};
                if (a == rounds)
                    return 1;
                snprintf(why, whysize, "the preoutput is R%d L%d in %d round%s", rounds, rounds,
                         rounds, plural);
                return -1;
            }
        } else if (norm[0] != 0 && strchr("cdklr", norm[0]) != nullptr) {
            // Cn, Dn, Kn, Ln, Rn
            static const char letters[] = "cdklr";
            v->kind = static_cast<int>(strchr(letters, norm[0]) - letters);
            s.p++;
            v->n = number(&s);
            if (v->n >= (v->kind == valk ? 1 : 0) && *s.p == 0) {
                if (v->n <= rounds)
                    return 1;
                snprintf(why, whysize, "there is no %c%d in %d round%s", toupper(norm[0]), v->n,
                         rounds, plural);
                return -1;
            }
        }
    }
    snprintf(why, whysize, "not the name of a value (destrace --help lists them)");
    return 0;
}

// Positions in DES's order: the key schedule (3 values a round after C0 and D0), L0 and
// R0, 14 values a round, the preoutput and the result.
static const int perround = 14;

int valuecount(const desrecord *r) { return 6 + 17 * r->rounds; }

int valueindex(const desrecord *r, valueid v)
{
    const int cipher = 2 + 3 * r->rounds;  // where L0 stands
    // The values of f's round in their order, from E(R) to R.
    static const int inround[] = {0, 0, 0, 12, 13, 0, 1, 2, 10, 11};
    switch (v.kind) {
    case valc:
    case vald:
    case valk:
        return v.n == 0 ? v.kind : 2 + 3 * (v.n - 1) + v.kind;
    case vall:
    case valr:
        if (v.n == 0)
            return cipher + v.kind - vall;
        return cipher + 2 + perround * (v.n - 1) + inround[v.kind];
    case valsbox:
        return cipher + 2 + perround * (v.n - 1) + inround[v.kind] + v.box - 1;
    case valpre:
    case valresult:
        return cipher + 2 + perround * r->rounds + v.kind - valpre;
    default:
        return cipher + 2 + perround * (v.n - 1) + inround[v.kind];
    }
}

valueid valueat(const desrecord *r, int index)
{
    const int cipher = 2 + 3 * r->rounds;
    if (index < 2)
        return {index, 0, 0};
    if (index < cipher)
        return {(index - 2) % 3, (index - 2) / 3 + 1, 0};
    if (index < cipher + 2)
        return {vall + index - cipher, 0, 0};
    int at = index - cipher - 2;
    if (at >= perround * r->rounds)
        return {valpre + at - perround * r->rounds, 0, 0};
    int n = at / perround + 1, j = at % perround;
    static const int kinds[perround] = {vale,    valek,   valsbox, valsbox, valsbox,
                                        valsbox, valsbox, valsbox, valsbox, valsbox,
                                        vals,    valf,    vall,    valr};
    return {kinds[j], n, kinds[j] == valsbox ? j - 1 : 0};
}

int valueinputs(const desrecord *r, valueid v, valueid *in)
{
    switch (v.kind) {
    case valc:
    case vald:
        if (v.n == 0)
            return 0;
        in[0] = {v.kind, v.n - 1, 0};
        return 1;
    case valk:
        in[0] = {valc, v.n, 0};
        in[1] = {vald, v.n, 0};
        return 2;
    case vall:
    case valr:
        if (v.n == 0)
            return 0;
        if (v.kind == vall) {
            in[0] = {valr, v.n - 1, 0};
            return 1;
        }
        in[0] = {vall, v.n - 1, 0};
        in[1] = {valf, v.n, 0};
        return 2;
    case vale:
        in[0] = {valr, v.n - 1, 0};
        return 1;
    case valek:
        in[0] = {vale, v.n, 0};
        in[1] = {valk, r->round[v.n - 1].key, 0};
        return 2;
    case valsbox:
    case vals:
        in[0] = {valek, v.n, 0};
        return 1;
    case valf:
        in[0] = {vals, v.n, 0};
        return 1;
    case valpre:
        in[0] = {valr, r->rounds, 0};
        in[1] = {vall, r->rounds, 0};
        return 2;
    default:
        in[0] = {valpre, 0, 0};
        return 1;
    }
}

int valuestep(const desrecord *r, valueid v)
{
    switch (v.kind) {
    case valc:
    case vald:
    case valk:
        return v.n;
    case vall:
    case valr:
    case vale:
    case valek:
    case valsbox:
    case vals:
    case valf:
        return 17 + v.n;
    default:
        return 17 + r->rounds + 1;
    }
}
