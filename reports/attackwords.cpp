// The words and figures of desattack's reports.
#include "attackwords.h"

#include <cmath>
#include <cstdio>

#include "tablelist.h"
#include "text.h"

void wrapline(const std::string &label, int hang, const std::string &text)
{
    printwrapped(label.c_str(), hang, text.c_str());
}

std::string groupedcount(double x)
{
    if (!(x < 1e18))
        return "about 2^" + std::to_string(static_cast<int>(std::ceil(std::log2(x))));
    char text[40];
    grouped(static_cast<unsigned long long>(std::llround(x)), text, sizeof text);
    return text;
}

std::string figure(double x)
{
    if (x >= 100 || x == std::floor(x))
        return groupedcount(std::round(x));
    char s[32];
    snprintf(s, sizeof s, "%.1f", x);
    return s;
}

std::string counted(double n, const char *one, const char *many)
{
    return groupedcount(n) + " " + (n == 1 ? one : many);
}

std::string power2(double x)
{
    int e = static_cast<int>(std::floor(std::log2(x)));
    double m = x / std::ldexp(1.0, e);
    if (m >= 1.995) {
        m /= 2;
        e++;
    }
    char s[48];
    snprintf(s, sizeof s, "%.2f x 2^%d", m, e);
    return s;
}

std::string probabilitytext(double p)
{
    char s[48];
    double inverse = 1 / p;
    if (std::fabs(inverse - std::round(inverse)) < 1e-6)
        snprintf(s, sizeof s, "1/%.0f", inverse);
    else
        snprintf(s, sizeof s, "about 1/%.0f", inverse);
    return s;
}

std::string keycount(int bits)
{
    if (bits == 0)
        return "1 key";
    if (bits < 4)
        return std::to_string(1 << bits) + " keys";
    return "2^" + std::to_string(bits) + " keys";
}

std::string hexdigitstext(uint64_t v, int digits)
{
    char s[20];
    snprintf(s, sizeof s, "%0*llx", digits, static_cast<unsigned long long>(v));
    return s;
}

std::string rightbits(uint64_t mask, int width)
{
    std::string s;
    for (int i = 0; i < width; i++)
        if ((mask >> i) & 1)
            s += (s.empty() ? "" : ",") + std::to_string(i);
    return s;
}

std::string keysidetext(const lineartrail *t, int first)
{
    std::string s;
    for (int i = 0; i < t->rounds; i++)
        if (t->gamma[i] != 0)
            s += (s.empty() ? "" : " + ") + ("K" + std::to_string(first + i)) + "[" +
                 rightbits(t->gamma[i], 48) + "]";
    return s.empty() ? "0" : s;
}

std::string termname(int part, int rounds)
{
    std::string n = std::to_string(rounds);
    static const char *const names[] = {"PH", "PL", "CH", "CL", "F1(PL,K1)"};
    return part == lastfunction ? "F" + n + "(CL,K" + n + ")" : names[part];
}

std::string textsidetext(const lineartrail *t, int rounds)
{
    textterm terms[6];
    int n = textterms(t, rounds, terms);
    std::string s;
    for (int i = 0; i < n; i++)
        s += (i == 0 ? "" : " + ") + termname(terms[i].part, rounds) + "[" +
             rightbits(terms[i].mask, 32) + "]";
    return s;
}

std::string boxlist(int boxes)
{
    std::string s;
    for (int b = 0; b < 8; b++)
        if ((boxes >> b) & 1)
            s += (s.empty() ? "S" : " S") + std::to_string(b + 1);
    return s;
}

std::string valuetext(const keygroup *g, int value)
{
    keypart parts[64];
    int n = groupparts(g, parts);
    std::string s;
    char t[48];
    for (int i = 0; i < n; i++) {
        const keypart &p = parts[i];
        int x = partvalue(&p, value);
        if (n == 1)
            snprintf(t, sizeof t, p.width == 6 ? "%02x" : "%d", x);
        else if (p.width == 6)
            snprintf(t, sizeof t, "%sK%d S%d %02x", i == 0 ? "" : ", ", p.round, p.sbox + 1, x);
        else
            snprintf(t, sizeof t, "%sside %d", i == 0 ? "" : ", ", x);
        s += t;
    }
    return s;
}

std::string noattackwords(const attackresult *r)
{
    int differential = r->method == bydifferences;
    switch (r->noattack) {
    case ipnotpermutation:
        return "IP is not a permutation of the 64 bits of a block: the attacks choose and read "
               "plaintexts through it";
    case ipinversenotpermutation:
        return "inverse IP is not a permutation of the 64 bits of a block: the attacks read "
               "ciphertexts through it";
    case pnotpermutation:
        return "P is not a permutation of the 32 S-box output bits: the attacks read the S-box "
               "outputs through it";
    case searchbudgetspent:
        return differential ? "the search for characteristics ran out of time"
                            : "the search for approximations ran out of time";
    case nothingreachesrounds:
        return differential ? "no characteristic of these S-boxes reaches the rounds"
                            : "no linear approximation of these S-boxes reaches the rounds";
    case countedboxesaffine:
        return "the S-boxes whose key bits the characteristics would count are affine";
    case toomanytexts:
        return differential ? "the characteristics need more pairs than this program makes (2^22)"
                            : "the approximation needs more texts than this program encrypts "
                              "(2^26)";
    default:
        return r->why;
    }
}

std::string keymisswords(const attackresult *r)
{
    switch (r->keymiss) {
    case beyondlimit:
        return "beyond the search limit";
    case limitreached:
        return "the search limit was reached before a key mapped the text";
    case nocombination:
        return "no combination of the leading candidates gave a key that maps the text";
    case notaffine:
        return "the text contradicts the affine form: the cipher is not affine after all";
    case solvedkeyfails:
        return "the key solved for does not encrypt one more text alike";
    default:
        return r->outcome;
    }
}

std::string tablesdiffering(const cipherview *v)
{
    char names[400];
    differingtables(&v->tables, names, sizeof names);
    return names;
}
