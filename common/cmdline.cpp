// The tools' command line: options from a table, operands in order, one error format.
#include "cmdline.h"

#include <stdio.h>
#include <string.h>

#include "text.h"

int readnumber(const char *text, unsigned long long lo, unsigned long long hi, int powers,
               unsigned long long *value)
{
    const char *digits = text;
    if (powers && strncmp(text, "2^", 2) == 0)
        digits = text + 2;
    if (*digits < '0' || *digits > '9')
        return 0;
    unsigned long long v = 0;
    for (const char *c = digits; *c != 0; c++) {
        if (*c < '0' || *c > '9')
            return 0;
        unsigned long long d = static_cast<unsigned long long>(*c - '0');
        if (v > (~0ULL - d) / 10)
            return 0;  // beyond 2^64 - 1
        v = v * 10 + d;
    }
    if (digits != text) {
        if (v > 63)
            return 0;
        v = 1ULL << v;
    }
    *value = v;
    return v >= lo && v <= hi;
}

int commanderror(const commandspec *c, const char *what, const char *detail)
{
    size_t width =
        strlen(c->program) + 2 + strlen(what) + (detail[0] != 0 ? 2 + strlen(detail) : 0);
    if (detail[0] != 0 && width > 80)
        fprintf(stderr, "%s: %s:\n  %s\n%s", c->program, what, detail, c->usage);
    else
        fprintf(stderr, "%s: %s%s%s\n%s", c->program, what, detail[0] != 0 ? ": " : "", detail,
                c->usage);
    return statuscommand;
}

// A number's range as the messages say it: "1 to 16", "1 to 2^26", "0 to 2^64 - 1".
static void rangetext(const optionspec *o, char *text, size_t size)
{
    char hi[40];
    if (o->hi == ~0ULL)
        snprintf(hi, sizeof hi, "2^64 - 1");
    else if (o->kind == optionpower && o->hi > 1024 && (o->hi & (o->hi - 1)) == 0)
        snprintf(hi, sizeof hi, "2^%d", __builtin_ctzll(o->hi));
    else
        snprintf(hi, sizeof hi, "%llu", o->hi);
    snprintf(text, size, "%llu to %s", o->lo, hi);
}

// The option that `arg` names (its part before '='), or null.
static const optionspec *findoption(const commandspec *c, const char *arg, size_t length)
{
    for (int i = 0; i < c->noptions; i++) {
        const optionspec *o = &c->options[i];
        if ((strlen(o->name) == length && strncmp(o->name, arg, length) == 0) ||
            (o->shortname != nullptr && strlen(o->shortname) == length &&
             strncmp(o->shortname, arg, length) == 0))
            return o;
    }
    return nullptr;
}

// Take the value of option o into v; statuscommand (said) when it is not one.
static int takevalue(const commandspec *c, const optionspec *o, const char *value, optionvalue *v)
{
    if (o->kind == optiontext) {
        v->text = value;
        return 0;
    }
    if (readnumber(value, o->lo, o->hi, o->kind == optionpower, &v->number))
        return 0;
    char shown[80], what[160], range[80], detail[160];
    quote(value, shown);
    snprintf(what, sizeof what, "%s %s", o->name, shown);
    rangetext(o, range, sizeof range);
    snprintf(detail, sizeof detail, "not a number from %s%s", range,
             o->kind == optionpower ? " (or 2^K)" : "");
    return commanderror(c, what, detail);
}

// Read the command line as parsecommand does; -1 when the help was asked for, 0 when
// it was read, statuscommand when it was wrong (said).
static int readcommand(const commandspec *c, int argc, char **argv, optionvalue *values,
                       const char **operands, int *noperands)
{
    *noperands = 0;
    for (int i = 0; i < c->noptions; i++)
        values[i] = {0, 0, nullptr};
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++)
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0)
            return -1;
    int options = 1;
    char shown[80];
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (options && strcmp(a, "--") == 0) {
            options = 0;
            continue;
        }
        if (!options || a[0] != '-' || a[1] == 0) {
            if (*noperands >= c->most) {
                quote(a, shown);
                char what[120];
                snprintf(what, sizeof what, "one argument too many: %s", shown);
                return commanderror(c, what, "");
            }
            operands[(*noperands)++] = a;
            continue;
        }
        const char *equals = strchr(a, '=');
        size_t length =
            equals != nullptr && a[1] == '-' ? static_cast<size_t>(equals - a) : strlen(a);
        const optionspec *o = findoption(c, a, length);
        if (o == nullptr) {
            quote(a, shown);
            char what[120];
            snprintf(what, sizeof what, "unknown option %s", shown);
            return commanderror(c, what, "");
        }
        optionvalue *v = &values[o - c->options];
        v->given++;
        if (o->kind == optionflag) {
            if (length != strlen(a)) {
                quote(a, shown);
                char what[120];
                snprintf(what, sizeof what, "%s takes no value: %s", o->name, shown);
                return commanderror(c, what, "");
            }
            v->text = a;
            continue;
        }
        const char *value = nullptr;
        if (length != strlen(a))
            value = a + length + 1;
        else if (i + 1 < argc)
            value = argv[++i];
        if (value == nullptr) {
            char what[120];
            snprintf(what, sizeof what, "%s needs %s", o->name, o->needs);
            return commanderror(c, what, "");
        }
        if (takevalue(c, o, value, v) != 0)
            return statuscommand;
    }
    return 0;
}

void printoptions(const commandspec *c)
{
    // The column where the help lines begin: after the longest name and argument,
    // within 24 columns; a longer one puts its help on the next line.
    char names[64][48];
    size_t column = 0;
    for (int i = 0; i < c->noptions && i < 64; i++) {
        const optionspec *o = &c->options[i];
        snprintf(names[i], sizeof names[i], "%s%s%s%s%s",
                 o->shortname != nullptr ? o->shortname : "", o->shortname != nullptr ? ", " : "",
                 o->name, o->argument != nullptr ? " " : "",
                 o->argument != nullptr ? o->argument : "");
        size_t n = strlen(names[i]) + 4;
        if (n <= 24 && n > column)
            column = n;
    }
    for (int i = 0; i < c->noptions && i < 64; i++) {
        int at = printf("  %s", names[i]);
        const char *h = c->options[i].help;
        if (static_cast<size_t>(at) + 2 > column) {
            putchar('\n');
            at = 0;
        }
        while (*h != 0) {
            size_t n = strcspn(h, "\n");
            printf("%*s%.*s\n", static_cast<int>(column) - at, "", static_cast<int>(n), h);
            at = 0;
            h += n;
            if (*h == '\n')
                h++;
        }
    }
}

int parsecommand(const commandspec *c, int argc, char **argv, optionvalue *values,
                 const char **operands, int *noperands, int *status)
{
    *status = readcommand(c, argc, argv, values, operands, noperands);
    if (*status == -1) {
        fputs(c->intro, stdout);
        printoptions(c);
        fputs(c->outro, stdout);
        *status = outputstatus(c->program);
        return 0;
    }
    return *status == 0;
}
