// desattack: differential and linear cryptanalysis of DES reduced to a few rounds, on
// the table files of a folder. The program plays both sides: an oracle that encrypts
// under a secret key, and an attacker that sees only the texts the oracle gives it.
//   desattack differential --rounds N [--pairs P] [--key KEY] [--seed S] [DIR]
//   desattack linear --rounds N [--texts T] [--key KEY] [--seed S] [DIR]
//   desattack search differential|linear [--rounds N] [--seconds S] [DIR]
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "attack.h"
#include "attackreport.h"
#include "dialogue.h"
#include "oracle.h"

static const char usage[] =
    "usage: desattack differential --rounds N [--pairs P] [--key KEY] [--seed S] [DIR]\n"
    "       desattack linear --rounds N [--texts T] [--key KEY] [--seed S] [DIR]\n"
    "       desattack search differential|linear [--rounds N] [--seconds S] [DIR]\n";

static const char help[] =
    "desattack: differential and linear cryptanalysis of DES reduced to N rounds\n"
    "(1 to 16), on the table files of DIR (default: the working directory). An\n"
    "oracle encrypts under a secret key; the attacker sees only its texts, finds a\n"
    "characteristic or a linear approximation in the tables' S-boxes, recovers key\n"
    "bits and searches the rest of the key; the oracle reveals the secret at the end\n"
    "for comparison.\n"
    "\n"
    "  desattack differential --rounds N   chosen plaintext pairs (Biham and Shamir)\n"
    "  desattack linear --rounds N         known plaintexts (Matsui's Algorithm 1 up\n"
    "                                      to 3 rounds, Algorithm 2 from 4)\n"
    "  desattack search differential       the best characteristics of 1 to N rounds\n"
    "  desattack search linear             the best linear approximations of 1 to N\n"
    "                                      rounds (default N: 8 and 16), each proven\n"
    "                                      best or the best found in --seconds S\n"
    "                                      (default 300)\n"
    "\n"
    "  --pairs P, --texts T  pairs or texts to use (default: as many as the\n"
    "                        probabilities predict); 2^K is taken too\n"
    "  --key KEY             the secret key, 16 hexadecimal digits (default: drawn\n"
    "                        from the seed)\n"
    "  --seed S              the seed of every random choice (default: a fresh one,\n"
    "                        printed so that the run can be repeated)\n"
    "  --search-limit B      search the rest of the key when at most 2^B keys are\n"
    "                        left (default 24, at most 40)\n"
    "  --json                the report as one JSON object\n"
    "  -h, --help            this text\n"
    "\n"
    "Exit status: 0 when what the attack recovered is right, 3 when it is not or no\n"
    "attack could be made, 1 when a table file cannot be used, 2 for a wrong command.\n"
    "Examples: desattack differential --rounds 6\n"
    "          desattack linear --rounds 8 --seed 1\n";

// A wrong command line: what is wrong and the usage on standard error, status 2.
static int argumenterror(const std::string &what)
{
    fprintf(stderr, "desattack: %s\n%s", what.c_str(), usage);
    return 2;
}

// A whole decimal number in text, within lo..hi; or, when powers is set, 2^K.
static int parsenumber(const char *text, unsigned long long lo, unsigned long long hi, int powers,
                       unsigned long long *value)
{
    const char *digits = text;
    if (powers && strncmp(text, "2^", 2) == 0)
        digits = text + 2;
    if (*digits < '0' || *digits > '9')
        return 0;
    unsigned long long v = 0;
    for (const char *c = digits; *c != 0; c++) {
        if (*c < '0' || *c > '9' || v > (~0ULL - 9) / 10)
            return 0;
        v = v * 10 + static_cast<unsigned long long>(*c - '0');
    }
    if (digits != text) {
        if (v > 62)
            return 0;
        v = 1ULL << v;
    }
    *value = v;
    return v >= lo && v <= hi;
}

// 16 hexadecimal digits as a 64-bit key.
static int parsekey(const char *text, uint64_t *key)
{
    if (strlen(text) != 16)
        return 0;
    *key = 0;
    for (int i = 0; i < 16; i++) {
        int d = hexdigit(text[i]);
        if (d < 0)
            return 0;
        *key = *key << 4 | static_cast<uint64_t>(d);
    }
    return 1;
}

// SplitMix64: one seed made into independent streams for the key, the oracle's
// plaintexts and the attacker's choices.
static uint64_t mixed(uint64_t x)
{
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

// Whether standard error is a terminal.
static int errorterminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr));
#else
    return isatty(STDERR_FILENO);
#endif
}

// Progress on standard error: a line that updates itself at a terminal, else a line
// at each quarter of a step.
struct progressline {
    int terminal;
    std::string what;  // the step under way
    double done;       // how far it was at the last call
    int quarter;       // quarters of it shown
    std::chrono::steady_clock::time_point last;
};

// Show how far a step is, as progressline says.
static void showprogress(void *context, const char *what, double done, double total)
{
    progressline *p = static_cast<progressline *>(context);
    if (p->what != what || done < p->done) {  // a new step
        p->what = what;
        p->quarter = -1;
    }
    p->done = done;
    double share = total > 0 ? done / total : 1;
    if (p->terminal) {
        auto now = std::chrono::steady_clock::now();
        if (done < total && now - p->last < std::chrono::milliseconds(100))
            return;
        p->last = now;
        if (done >= total)
            fprintf(stderr, "\r%-70s\r", "");
        else
            fprintf(stderr, "\r%s: %.0f of %.0f (%.0f%%)  ", what, done, total, 100 * share);
    } else {
        int q = done >= total ? 4 : static_cast<int>(share * 4);
        if (q <= p->quarter)
            return;
        p->quarter = q;
        fprintf(stderr, "desattack: %s: %.0f of %.0f (%.0f%%)\n", what, done, total, 100 * share);
    }
    fflush(stderr);
}

// Enter dir (when not null) and read the table files there into e; on a problem the
// message, and 0 (or the end of the process, as for the other programs).
static int readtables(const char *dir, enginestate *e)
{
    if (dir != nullptr) {
#ifdef _WIN32
        int entered = _chdir(dir) == 0;
#else
        int entered = chdir(dir) == 0;
#endif
        if (!entered) {
            printf("desattack: the folder %s cannot be entered: %s\n", dir, strerror(errno));
            return 0;
        }
    }
    glerror err;
    if (!engineread(e, &err))
        glfail(&err);
    return 1;
}

// desattack search differential|linear [--rounds N] [--seconds S] [--json] [DIR]: the
// tables of the best characteristics or linear trails.
static int searchcommand(int argc, char **argv)
{
    if (argc < 3)
        return argumenterror("search needs what to search: differential or linear");
    std::string kind = argv[2];
    if (kind != "differential" && kind != "linear")
        return argumenterror("unknown search " + kind + ": differential or linear");
    int linear = kind == "linear";
    unsigned long long rounds = linear ? 16 : 8, seconds = 300;
    int json = 0;
    const char *dir = nullptr;
    for (int i = 3; i < argc; i++) {
        std::string a = argv[i], value;
        if (a == "--json") {
            json = 1;
            continue;
        }
        if (a[0] != '-' || a == "-") {
            if (dir != nullptr)
                return argumenterror("one argument too many: " + a);
            dir = argv[i];
            continue;
        }
        size_t eq = a.find('=');
        std::string name = a.substr(0, eq);
        if (name != "--rounds" && name != "--seconds")
            return argumenterror("unknown option " + a + " for search");
        if (eq != std::string::npos)
            value = a.substr(eq + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        else
            return argumenterror(name + " needs a value");
        if (name == "--rounds" && !parsenumber(value.c_str(), 1, 16, 0, &rounds))
            return argumenterror("--rounds takes a number from 1 to 16, not " + value);
        if (name == "--seconds" && !parsenumber(value.c_str(), 1, 86400, 0, &seconds))
            return argumenterror("--seconds takes a number from 1 to 86400, not " + value);
    }
    enginestate e;
    if (!readtables(dir, &e))
        return 1;
    static cipherview view;
    if (!viewmake(&e, &view)) {
        printf("desattack: no search: %s.\n", view.problem);
        return 3;
    }
    progressline line = {errorterminal(), "", 0, -1, {}};
    searchlimits limits = {static_cast<double>(seconds), {&line, showprogress}};
    static besttable table;
    searchbest(&view, linear, static_cast<int>(rounds), &limits, &table);
    if (json)
        printbestjson(&view, dir != nullptr ? dir : ".", &table);
    else
        printbest(&view, dir != nullptr ? dir : ".", &table);
    if (outputstatus("desattack") != 0)
        return 1;
    return table.rounds == table.asked ? 0 : 3;
}

int main(int argc, char **argv)
{
    if (argc >= 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        fputs(help, stdout);
        return outputstatus("desattack");
    }
    if (argc < 2)
        return argumenterror("missing the attack: differential or linear");
    if (strcmp(argv[1], "search") == 0)
        return searchcommand(argc, argv);
    std::string attack = argv[1];
    if (attack != "differential" && attack != "linear")
        return argumenterror("unknown attack " + attack + ": differential or linear");
    int linear = attack == "linear";
    unsigned long long rounds = 0, texts = 0, seed = 0, limit = 24;
    uint64_t key = 0;
    int json = 0, seedgiven = 0, keygiven = 0;
    const char *dir = nullptr;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i], value;
        if (a == "-h" || a == "--help") {
            fputs(help, stdout);
            return outputstatus("desattack");
        }
        if (a == "--json") {
            json = 1;
            continue;
        }
        if (a[0] != '-' || a == "-") {
            if (dir != nullptr)
                return argumenterror("one argument too many: " + a);
            dir = argv[i];
            continue;
        }
        size_t eq = a.find('=');
        std::string name = a.substr(0, eq);
        if (name != "--rounds" && name != "--pairs" && name != "--texts" && name != "--key" &&
            name != "--seed" && name != "--search-limit")
            return argumenterror("unknown option " + a);
        if (eq != std::string::npos)
            value = a.substr(eq + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        else
            return argumenterror(name + " needs a value");
        if (name == "--rounds") {
            if (!parsenumber(value.c_str(), 1, 16, 0, &rounds))
                return argumenterror("--rounds takes a number from 1 to 16, not " + value);
        } else if (name == "--pairs" || name == "--texts") {
            if (name == (linear ? "--pairs" : "--texts")) {
                std::string what = name;
                what += linear ? " is for the differential attack; the linear one takes --texts"
                               : " is for the linear attack; the differential one takes --pairs";
                return argumenterror(what);
            }
            unsigned long long most = linear ? 1ULL << 26 : 1ULL << 22;
            if (!parsenumber(value.c_str(), 1, most, 1, &texts)) {
                std::string what = name;
                what += linear ? " takes a number from 1 to 2^26, not "
                               : " takes a number from 1 to 2^22, not ";
                return argumenterror(what + value);
            }
        } else if (name == "--key") {
            if (!parsekey(value.c_str(), &key))
                return argumenterror("--key takes 16 hexadecimal digits, not " + value);
            keygiven = 1;
        } else if (name == "--seed") {
            if (!parsenumber(value.c_str(), 0, ~0ULL, 0, &seed))
                return argumenterror("--seed takes a whole number from 0 to 2^64 - 1, not " +
                                     value);
            seedgiven = 1;
        } else if (!parsenumber(value.c_str(), 0, 40, 0, &limit)) {
            return argumenterror("--search-limit takes a number from 0 to 40, not " + value);
        }
    }
    if (rounds == 0)
        return argumenterror("missing --rounds N");

    enginestate e;
    if (!readtables(dir, &e))
        return 1;

    if (!seedgiven) {
        std::random_device device;
        seed = (static_cast<uint64_t>(device()) << 32 ^ device()) ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    if (!keygiven)
        key = mixed(seed);
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    threads = threads < 1 ? 1 : threads > 64 ? 64 : threads;

    static cipherview view;
    attackresult result{};
    result.searchbits = -1;
    result.rounds = static_cast<int>(rounds);
    result.method = linear ? byalgorithm1 : bydifferences;
    if (linear && rounds >= 4)
        result.method = byalgorithm2;
    oracle *o = oraclenew(&e, key, static_cast<int>(rounds), mixed(seed ^ 1), threads);
    textsource source = oraclesource(o);
    progressline line = {errorterminal(), "", 0, -1, {}};
    attacksettings settings = {static_cast<int>(rounds),
                               static_cast<long>(texts),
                               mixed(seed ^ 2),
                               static_cast<int>(limit),
                               threads,
                               {&line, showprogress}};
    auto start = std::chrono::steady_clock::now();
    if (!viewmake(&e, &view))
        result.why = view.problem;
    else if (allaffine(&view))
        algebraicattack(&view, &settings, &source, &result);
    else if (linear)
        linearattack(&view, &settings, &source, &result);
    else
        differentialattack(&view, &settings, &source, &result);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    attackrun run = {attack.c_str(),  dir != nullptr ? dir : ".", seed,    keygiven,
                     oraclereveal(o), oracleevaluations(o),       seconds, static_cast<int>(limit)};
    oracledelete(o);
    if (json)
        printjson(&view, &run, &result);
    else
        printreport(&view, &run, &result);
    int right = attackright(&view, &run, &result);
    if (outputstatus("desattack") != 0)
        return 1;
    return right ? 0 : 3;
}
