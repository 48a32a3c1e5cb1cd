// desattack: differential and linear cryptanalysis of DES reduced to a few rounds, on
// the table files of a folder. The program plays both sides: an oracle that encrypts
// under a secret key, and an attacker that sees only the texts the oracle gives it.
//   desattack differential --rounds N [--pairs P] [OPTIONS] [--tables DIR | DIR]
//   desattack linear --rounds N [--texts T] [OPTIONS] [--tables DIR | DIR]
//   desattack search differential|linear [--rounds N] [--seconds S] [--tables DIR | DIR]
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
#include "bits.h"
#include "cmdline.h"
#include "dialogue.h"
#include "oracle.h"
#include "tablefolder.h"
#include "text.h"

static const char usage[] =
    "usage: desattack differential --rounds N [--pairs P] [OPTIONS] [--tables DIR | DIR]\n"
    "       desattack linear --rounds N [--texts T] [OPTIONS] [--tables DIR | DIR]\n"
    "       desattack search differential|linear [--rounds N] [--seconds S] [DIR]\n";

static const char intro[] =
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
    "\n";

static const char outro[] =
    "\n"
    "Exit status: 0 when what the attack recovered is right, 3 when it is not or no\n"
    "attack could be made, 1 when a table file or its folder cannot be used or the\n"
    "output cannot be written, 2 for a wrong command line.\n"
    "Examples: desattack differential --rounds 6\n"
    "          desattack linear --rounds 8 --seed 1\n";

enum {
    optrounds,
    optpairs,
    opttexts,
    optkey,
    optseed,
    optlimit,
    optseconds,
    optjson,
    opttables,
    opthelp
};
static const optionspec options[] = {
    {"--rounds", nullptr, optionnumber, 1, 16, "N", "a number of rounds",
     "the rounds of DES to attack, 1 to 16"},
    {"--pairs", nullptr, optionpower, 1, 1ULL << 22, "P", "a number of pairs",
     "pairs (differential) to use, 1 to 2^22 (default:\nas many as the probabilities predict); 2^K "
     "is\ntaken too"},
    {"--texts", nullptr, optionpower, 1, 1ULL << 26, "T", "a number of texts",
     "texts (linear) to use, 1 to 2^26, the same way"},
    {"--key", nullptr, optiontext, 0, 0, "KEY", "a key",
     "the secret key, 16 hexadecimal digits (default:\ndrawn from the seed)"},
    {"--seed", nullptr, optionnumber, 0, ~0ULL, "S", "a number",
     "the seed of every random choice (default: a fresh\none, printed so that the run can be "
     "repeated)"},
    {"--search-limit", nullptr, optionnumber, 0, 56, "B", "a number",
     "search at most 2^B keys for the rest of the key\n(default 30, at most 56)"},
    {"--seconds", nullptr, optionnumber, 1, 86400, "S", "a number of seconds",
     "search: the most time the search takes (default\n300)"},
    {"--json", nullptr, optionflag, 0, 0, nullptr, nullptr, "the report as one JSON object"},
    {"--tables", nullptr, optiontext, 0, 0, "DIR", "a folder",
     "the folder of the table files (or DIR alone)"},
    {"--help", "-h", optionflag, 0, 0, nullptr, nullptr, "this text"},
};
static const commandspec command = {"desattack",
                                    usage,
                                    intro,
                                    outro,
                                    options,
                                    static_cast<int>(sizeof options / sizeof options[0]),
                                    3};

// 16 hexadecimal digits as a 64-bit key.
static int parsekey(const char *text, uint64_t *key)
{
    if (strlen(text) != 16)
        return 0;
    *key = 0;
    for (int i = 0; i < 16; i++) {
        int d = digitvalue(text[i]);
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

// desattack search differential|linear: the tables of the best characteristics or
// linear trails of 1 to N rounds; the options v and the operands after "search".
static int searchcommand(const optionvalue *v, const char **operands, int noperands)
{
    if (noperands < 2)
        return commanderror(&command, "search needs what to search: differential or linear", "");
    std::string kind = operands[1];
    if (kind != "differential" && kind != "linear") {
        char shown[80];
        quote(operands[1], shown);
        return commanderror(&command, ("unknown search " + std::string(shown)).c_str(),
                            "differential or linear");
    }
    for (int o : {optpairs, opttexts, optkey, optseed, optlimit})
        if (v[o].given)
            return commanderror(&command,
                                (std::string(options[o].name) + " is not for search").c_str(), "");
    if (noperands > 2 && v[opttables].given)
        return commanderror(&command, "give the folder once: --tables DIR or DIR", "");
    const char *dir = v[opttables].given ? v[opttables].text
                      : noperands > 2    ? operands[2]
                                         : nullptr;
    int linear = kind == "linear";
    int rounds = static_cast<int>(v[optrounds].given ? v[optrounds].number : linear ? 16 : 8);
    double seconds = static_cast<double>(v[optseconds].given ? v[optseconds].number : 300);
    char folder[4096];
    if (!folderpath(dir, folder, sizeof folder))
        return folderproblem("desattack", dir != nullptr ? dir : ".");
    destables e;
    glerror err;
    if (!tablesread(dir, &e, &err))
        return tableproblem("desattack", dir, &err);
    static cipherview view;
    if (!viewmake(&e, &view)) {
        printf("desattack: no search: %s.\n", view.problem);
        return outputstatus("desattack") != 0 ? statustables : statusnegative;
    }
    progressline line = {errorterminal(), "", 0, -1, {}};
    searchlimits limits = {seconds, {&line, showprogress}};
    static besttable table;
    searchbest(&view, linear, rounds, &limits, &table);
    if (v[optjson].given)
        printbestjson(&view, dir != nullptr ? dir : ".", &table);
    else
        printbest(&view, dir != nullptr ? dir : ".", &table);
    if (outputstatus("desattack") != 0)
        return statustables;
    int all = table.rounds == table.asked;
    for (int k = 1; k <= table.rounds; k++)
        all = all && table.proven[k];
    return all ? statusdone : statusnegative;
}

int main(int argc, char **argv)
{
    optionvalue v[sizeof options / sizeof options[0]];
    const char *operands[3];
    int noperands;
    int status;
    if (!parsecommand(&command, argc, argv, v, operands, &noperands, &status))
        return status;
    if (noperands == 0)
        return commanderror(&command, "missing the attack: differential or linear", "");
    if (strcmp(operands[0], "search") == 0)
        return searchcommand(v, operands, noperands);
    if (noperands > 2) {
        char shown[80];
        quote(operands[2], shown);
        return commanderror(&command, ("one argument too many: " + std::string(shown)).c_str(), "");
    }
    if (v[optseconds].given)
        return commanderror(&command, "--seconds is for search", "");
    std::string attack = operands[0];
    if (attack != "differential" && attack != "linear") {
        char shown[80];
        quote(operands[0], shown);
        return commanderror(&command, ("unknown attack " + std::string(shown)).c_str(),
                            "differential or linear");
    }
    int linear = attack == "linear";
    if (!v[optrounds].given)
        return commanderror(&command, "missing --rounds N", "");
    if (v[linear ? optpairs : opttexts].given)
        return commanderror(&command,
                            linear ? "--pairs is for the differential attack; the linear one "
                                     "takes --texts"
                                   : "--texts is for the linear attack; the differential one "
                                     "takes --pairs",
                            "");
    if (noperands > 1 && v[opttables].given)
        return commanderror(&command, "give the folder once: --tables DIR or DIR", "");
    const char *dir = v[opttables].given ? v[opttables].text
                      : noperands > 1    ? operands[1]
                                         : nullptr;
    unsigned long long rounds = v[optrounds].number;
    unsigned long long texts = v[linear ? opttexts : optpairs].number;
    unsigned long long seed = v[optseed].number;
    unsigned long long limit = v[optlimit].given ? v[optlimit].number : 30;
    int json = v[optjson].given, seedgiven = v[optseed].given, keygiven = v[optkey].given;
    uint64_t key = 0;
    if (keygiven && !parsekey(v[optkey].text, &key)) {
        char shown[80];
        quote(v[optkey].text, shown);
        return commanderror(&command, ("--key " + std::string(shown)).c_str(),
                            "not 16 hexadecimal digits");
    }

    char folder[4096];
    if (!folderpath(dir, folder, sizeof folder))
        return folderproblem("desattack", dir != nullptr ? dir : ".");
    destables e;
    glerror err;
    if (!tablesread(dir, &e, &err))
        return tableproblem("desattack", dir, &err);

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
        return statustables;
    return right ? statusdone : statusnegative;
}
