// destrace: every step of DES on one block, two runs compared round by round, a
// computation by hand checked, and a quiz.
// Without arguments it asks for block, key and direction in the dialogue of cipher.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bits.h"
#include "cmdline.h"
#include "console.h"
#include "dialogue.h"
#include "grade.h"
#include "pager.h"
#include "random.h"
#include "tablefolder.h"
#include "text.h"
#include "textline.h"
#include "trace.h"
#include "tracecheck.h"
#include "tracequiz.h"
#include "tracesheet.h"
#include "tracetables.h"

static const char usage[] =
    "usage: destrace [-d] [--rounds N] [--keys | --round N] BLOCK KEY\n"
    "       destrace [-d] [--rounds N] BLOCK KEY --vs BLOCK2 | --vs-key KEY2\n"
    "       destrace --check WORKSHEET [--first] [-d] [--rounds N] BLOCK KEY\n"
    "       destrace --quiz [sbox | keys | round] [-d] [--rounds N]\n"
    "                [--keys | --round N] [BLOCK KEY]\n"
    "       destrace --worksheet | --answers [-d] [--rounds N] [--keys | --round N]\n"
    "                BLOCK KEY\n"
    "       destrace --grade FOLDER --seed S [--json] [-d] [--rounds N]\n"
    "       destrace --print-tables\n"
    "       destrace -h | --help\n"
    "BLOCK KEY can be --exercise NAME --seed S: the exercise of the student NAME.\n";

static const char intro[] =
    "destrace: every step of DES (FIPS PUB 46-3) on one 64-bit block, from the table\n"
    "files in the working directory (or --tables DIR); a check of a computation by\n"
    "hand; a quiz; a teacher's worksheets, answer keys and grades.\n"
    "\n"
    "  destrace BLOCK KEY              trace encrypting BLOCK under KEY\n"
    "  destrace -d BLOCK KEY           trace decrypting BLOCK under KEY\n"
    "  destrace BLOCK KEY --vs BLOCK2  compare the runs on BLOCK and on BLOCK2 under\n"
    "                                  KEY, round by round\n"
    "  destrace BLOCK KEY --vs-key KEY2\n"
    "                                  compare the runs on BLOCK under KEY and under\n"
    "                                  KEY2, round by round\n"
    "  destrace --check WORKSHEET BLOCK KEY\n"
    "                                  check the values of a computation by hand in\n"
    "                                  the file WORKSHEET (-: standard input)\n"
    "  destrace --quiz [BLOCK KEY]     ask for one value after the other (block and\n"
    "                                  key at random when not given); --quiz sbox,\n"
    "                                  keys or round: the S-box lookups, the key\n"
    "                                  schedule or one round's values only\n"
    "  destrace --worksheet BLOCK KEY  a blank worksheet of the run: each value's\n"
    "                                  name and size, for --check\n"
    "  destrace --answers BLOCK KEY    the same sheet filled in: an answer key\n"
    "  destrace --grade FOLDER --seed S\n"
    "                                  check each worksheet of FOLDER (one file a\n"
    "                                  student, named after the student) against the\n"
    "                                  student's exercise: a table of grades\n"
    "  destrace --print-tables         the tables in the standard's layout\n"
    "  destrace                        ask for block, key and direction (d decrypts,\n"
    "                                  e or Enter encrypts); at a terminal the trace\n"
    "                                  is shown through $PAGER, else less (on\n"
    "                                  Windows more)\n"
    "\n";

static const char outro[] =
    "  --                 the end of the options\n"
    "\n"
    "BLOCK, KEY, BLOCK2 and KEY2 are 16 hexadecimal digits each (0-9, a-f or A-F).\n"
    "--exercise NAME --seed S stands for the block and key of the student NAME's\n"
    "exercise, made from S and NAME, so each student has a run of their own.\n"
    "\n"
    "A worksheet holds values, one a line, as NAME = VALUE (or NAME VALUE), any of\n"
    "them in any order; VALUE in hexadecimal or binary digits, blanks allowed between\n"
    "them, 0x or h for hexadecimal, an S-box output also as its decimal entry (12);\n"
    "# begins a comment. The names, as the trace labels the values (case, blanks,\n"
    "underscores do not matter, [1] or (1) is 1; Ri names a round by the R it takes):\n"
    "  C0..C16, D0..D16     C and D after PC-1 and after each round's shifts\n"
    "  C0D0 (or K+)..C16D16 C and D side by side\n"
    "  K1..K16              the round keys, numbered as the key schedule makes them\n"
    "  L0..L16, R0..R16     the halves after IP and after each round\n"
    "  L0R0 (or IP)         the block after IP\n"
    "  E(R0)                E of round 1's R, to E(R15)\n"
    "  E(R0)+K1             E(R) xor K in round 1 (also E(R0) xor K1, E(R0) ^ K1,\n"
    "                       K1+E(R0), or E(R0)+K)\n"
    "  S1(R0,K1)..S8(R0,K1) each S-box's output in round 1 (also S1(R0))\n"
    "  S(R0,K1)             the S-boxes' output in round 1 (also S(R0))\n"
    "  f(R0,K1)             f(R, K) = P(S) in round 1 (also f(R0))\n"
    "  R16 L16              the preoutput (also preoutput)\n"
    "  Ciphertext           the result (Plaintext when decrypting; also result)\n"
    "E, E+K, f, S1(B1) to S8(B8) and S1(B1)...S8(B8), as the usual walkthrough\n"
    "writes them, are the values of the round the lines before are about.\n"
    "Each value given is right or wrong; at the first wrong one, the check says what\n"
    "it is made from and which usual mistake gives it. A line that cannot be read is\n"
    "named, with the fix where there is one, and the other lines are checked.\n"
    "\n"
    "Exit status: 0 done, every line of a worksheet read and every value right; 1 a\n"
    "table file or a folder cannot be used, the input read or the output written; 2 a\n"
    "wrong command line, or a worksheet that gives no value to check; 3 a value of\n"
    "the worksheet is wrong or a line of it cannot be read.\n"
    "\n"
    "Example: destrace 0123456789abcdef 133457799bbcdff1 | less\n";

enum {
    optdecrypt,
    optrounds,
    optround,
    optkeys,
    optvs,
    optvskey,
    optcheck,
    optfirst,
    optquiz,
    optworksheet,
    optanswers,
    optexercise,
    optseed,
    optgrade,
    optjson,
    optprinttables,
    opttables,
    opthelp
};
static const optionspec options[] = {
    {"-d", nullptr, optionflag, 0, 0, nullptr, nullptr, "decrypt (with any of the above)"},
    {"--rounds", nullptr, optionnumber, 1, 16, "N", "a number of rounds",
     "DES of N rounds, 1 to 16: N rounds, the swap and\ninverse IP"},
    {"--round", nullptr, optionnumber, 1, 16, "N", "a round",
     "round N only, with the key schedule round of its\nkey (trace, quiz, worksheet)"},
    {"--keys", nullptr, optionflag, 0, 0, nullptr, nullptr,
     "the key schedule only (trace, quiz, worksheet)"},
    {"--vs", nullptr, optiontext, 0, 0, "BLOCK2", "a second block",
     "compare with the run on BLOCK2, round by round"},
    {"--vs-key", nullptr, optiontext, 0, 0, "KEY2", "a second key",
     "compare with the run under KEY2, round by round"},
    {"--check", nullptr, optiontext, 0, 0, "WORKSHEET", "a worksheet",
     "check the values in the file WORKSHEET (-: standard\ninput)"},
    {"--first", nullptr, optionflag, 0, 0, nullptr, nullptr,
     "stop the check at the first wrong value"},
    {"--quiz", nullptr, optionflag, 0, 0, nullptr, nullptr,
     "ask for one value after the other (block and key at\nrandom when not given)"},
    {"--worksheet", nullptr, optionflag, 0, 0, nullptr, nullptr,
     "print a blank worksheet of the run"},
    {"--answers", nullptr, optionflag, 0, 0, nullptr, nullptr,
     "print the worksheet filled in: an answer key"},
    {"--exercise", nullptr, optiontext, 0, 0, "NAME", "a student's name",
     "the exercise of the student NAME instead of BLOCK\nKEY (with --seed)"},
    {"--seed", nullptr, optionnumber, 0, ~0ULL, "S", "a seed",
     "the seed the exercises are made from, 0 to 2^64 - 1"},
    {"--grade", nullptr, optiontext, 0, 0, "FOLDER", "a folder",
     "grade each worksheet of FOLDER (with --seed)"},
    {"--json", nullptr, optionflag, 0, 0, nullptr, nullptr, "the grades as one JSON object"},
    {"--print-tables", nullptr, optionflag, 0, 0, nullptr, nullptr,
     "print the tables in the standard's layout"},
    {"--tables", nullptr, optiontext, 0, 0, "DIR", "a folder",
     "read the table files from DIR (default: the working\ndirectory)"},
    {"--help", "-h", optionflag, 0, 0, nullptr, nullptr, "this text"},
};
static const commandspec commandline = {
    "destrace", usage, intro, outro, options, static_cast<int>(sizeof options / sizeof options[0]),
    3};

// A malformed command line: what is wrong and the usage lines on standard error.
static int argumenterror(const char *what, const char *detail)
{
    return commanderror(&commandline, what, detail);
}

// The argument as a message shows it, after `what`: "block 0123...".
static void named(const char *what, const char *arg, char *text, int size)
{
    char shown[80];
    quote(arg, shown);
    snprintf(text, size, "%s %s", what, shown);
}

// Whether `arg` is 16 hexadecimal digits; if not, says why on standard error.
static int checkdigits(const char *what, const char *arg)
{
    size_t n = strlen(arg);
    size_t bad = strspn(arg, "0123456789abcdefABCDEF");  // the first non-digit
    if (n == 16 && bad == n)
        return 1;
    char character[24] = "", detail[100], name[120];
    if (bad < n) {
        unsigned char c = static_cast<unsigned char>(arg[bad]);
        if (c >= 0x20 && c < 0x7F)
            snprintf(character, sizeof character, "'%c'", c);
        else
            snprintf(character, sizeof character, "the byte 0x%02x", c);
    }
    if (bad == n)
        snprintf(detail, sizeof detail, "%lu digit%s, not 16", static_cast<unsigned long>(n),
                 n == 1 ? "" : "s");
    else if (n == 16)
        snprintf(detail, sizeof detail, "%s at position %lu is not a hexadecimal digit", character,
                 static_cast<unsigned long>(bad + 1));
    else
        snprintf(detail, sizeof detail,
                 "%lu character%s, not 16 digits; %s at position %lu is not a hexadecimal digit",
                 static_cast<unsigned long>(n), n == 1 ? "" : "s", character,
                 static_cast<unsigned long>(bad + 1));
    named(what, arg, name, sizeof name);
    argumenterror(name, detail);
    return 0;
}

// What destrace is asked to do.
enum destracemode {
    modetrace,      // the trace
    modecompare,    // two runs compared
    modecheck,      // a worksheet checked
    modequiz,       // the quiz
    modeworksheet,  // a blank worksheet
    modeanswers,    // an answer key
    modegrade,      // a class's worksheets graded
    modetables,     // the tables printed
};

// The command line.
struct command {
    int mode, decrypt, rounds, first, json;
    valueselection sel;
    const char *block, *key, *block2, *key2, *worksheet, *tables, *student, *grade;
    unsigned long long seed;
};

// The quiz's drills, as --quiz takes them.
static int drillword(const char *word)
{
    static const char *const words[] = {"keys", "round", "sbox"};
    static const int drills[] = {drillkeys, drillround, drillsbox};
    for (int i = 0; i < 3; i++)
        if (strcmp(word, words[i]) == 0)
            return drills[i];
    return drillnone;
}

// What is wrong with the options given together, or null.
static const char *clashof(const command *c, const optionvalue *v, int operands)
{
    const int compare = c->block2 != nullptr || c->key2 != nullptr;
    const int part = c->sel.keys || c->sel.round > 0;
    const int forexercise = c->student != nullptr;
    if (v[optvs].given + v[optvskey].given > 1)
        return "give one of --vs and --vs-key, once";
    if (c->mode != modetrace && c->mode != modecompare && compare)
        return "--vs and --vs-key compare traces";
    if (c->sel.keys && c->sel.round > 0)
        return "give one of --keys and --round";
    if (c->sel.drill != drillnone && c->sel.keys && c->sel.drill != drillkeys)
        return "give one of --keys and a drill of --quiz";
    if (c->sel.drill == drillkeys && c->sel.round > 0)
        return "give one of --quiz keys and --round";
    if ((c->mode == modecheck || c->mode == modecompare || c->mode == modegrade ||
         c->mode == modetables) &&
        part)
        return "--keys and --round select a part of a trace, a quiz or a worksheet";
    if (v[optfirst].given && c->mode != modecheck)
        return "--first goes with --check";
    if (c->json && c->mode != modegrade)
        return "--json goes with --grade";
    if (forexercise && (c->mode == modegrade || c->mode == modetables))
        return "--exercise names one student's run: not with --grade or --print-tables";
    if (forexercise && operands > 0)
        return "give BLOCK and KEY or --exercise, not both";
    if ((forexercise || c->mode == modegrade) && !v[optseed].given)
        return forexercise ? "--exercise needs --seed S, the seed of the exercises"
                           : "--grade needs --seed S, the seed of the exercises";
    if (v[optseed].given && !forexercise && c->mode != modegrade)
        return "--seed goes with --exercise or --grade";
    if ((c->mode == modegrade || c->mode == modetables) && operands > 0)
        return c->mode == modegrade ? "--grade takes no BLOCK and KEY"
                                    : "--print-tables takes no BLOCK and KEY";
    return nullptr;
}

// Read the command line into c; 0 when done (help printed, or an error said), with the
// exit status in *status.
static int parse(int argc, char **argv, command *c, int *status)
{
    *c = {modetrace, 0,       16,      0,       0,       {0, 0, drillnone}, nullptr, nullptr,
          nullptr,   nullptr, nullptr, nullptr, nullptr, nullptr,           0};
    optionvalue v[sizeof options / sizeof options[0]];
    const char *operands[3];
    int noperands;
    if (!parsecommand(&commandline, argc, argv, v, operands, &noperands, status))
        return 0;
    *status = statuscommand;
    c->decrypt = v[optdecrypt].given > 0;
    c->first = v[optfirst].given > 0;
    c->json = v[optjson].given > 0;
    c->worksheet = v[optcheck].text;
    c->sel.keys = v[optkeys].given > 0;
    c->block2 = v[optvs].text;
    c->key2 = v[optvskey].text;
    c->tables = v[opttables].text;
    c->student = v[optexercise].text;
    c->grade = v[optgrade].text;
    c->seed = v[optseed].number;
    if (v[optrounds].given)
        c->rounds = static_cast<int>(v[optrounds].number);
    c->sel.round = v[optround].given ? static_cast<int>(v[optround].number) : 0;
    // The mode: one of the options that choose one, or a comparison, or the trace.
    static const struct {
        int option, mode;
    } choosers[] = {{optcheck, modecheck},     {optquiz, modequiz},   {optworksheet, modeworksheet},
                    {optanswers, modeanswers}, {optgrade, modegrade}, {optprinttables, modetables}};
    int modes = 0;
    for (const auto &chooser : choosers)
        if (v[chooser.option].given) {
            c->mode = chooser.mode;
            modes++;
        }
    if (c->mode == modetrace && (c->block2 != nullptr || c->key2 != nullptr))
        c->mode = modecompare;
    // The quiz's drill, before its block and key.
    int first = 0;
    if (c->mode == modequiz && noperands > 0 && drillword(operands[0]) != drillnone) {
        c->sel.drill = drillword(operands[0]);
        first = 1;
    }
    if (noperands - first > 2) {
        char shown[80], what[120];
        quote(operands[first + 2], shown);
        snprintf(what, sizeof what, "one argument too many: %s", shown);
        argumenterror(what, "");
        return 0;
    }
    c->block = noperands > first ? operands[first] : nullptr;
    c->key = noperands > first + 1 ? operands[first + 1] : nullptr;
    if (modes > 1) {
        argumenterror("give only one of the tasks",
                      "--check, --quiz, --worksheet, --answers, --grade, --print-tables");
        return 0;
    }
    const char *clash = clashof(c, v, noperands - first);
    if (clash != nullptr) {
        argumenterror(clash, "");
        return 0;
    }
    if (c->sel.round > c->rounds) {
        char name[120];
        snprintf(name, sizeof name, "--round %d: there %s only %d round%s", c->sel.round,
                 c->rounds == 1 ? "is" : "are", c->rounds, c->rounds == 1 ? "" : "s");
        argumenterror(name, "");
        return 0;
    }
    const int needsblock = c->mode != modegrade && c->mode != modetables && c->student == nullptr;
    if (needsblock && (c->block == nullptr || c->key == nullptr)) {
        if (c->mode != modequiz || c->block != nullptr) {
            argumenterror(c->block == nullptr ? "missing BLOCK and KEY" : "missing KEY", "");
            return 0;
        }
    } else if (needsblock && (!checkdigits("block", c->block) || !checkdigits("key", c->key))) {
        return 0;
    }
    if ((c->block2 != nullptr && !checkdigits("second block", c->block2)) ||
        (c->key2 != nullptr && !checkdigits("second key", c->key2)))
        return 0;
    return 1;
}

// 16 random hexadecimal digits: from the system's random device, or else from the time.
static void randomdigits(char *text)
{
    uint64_t value = 0;
    FILE *device = fopen("/dev/urandom", "rb");
    if (device == nullptr || fread(&value, sizeof value, 1, device) != 1) {
        splitmix r = {static_cast<uint64_t>(time(nullptr)) ^ static_cast<uint64_t>(clock()) ^
                      reinterpret_cast<uintptr_t>(text)};
        value = splitmixnext(&r);
    }
    if (device != nullptr)
        fclose(device);
    numberdigits(value, text);
}

// A recorded run and the tables it was made with.
struct recordedrun {
    const desrecord *rec;
    const destables *e;
};

// The whole trace of a recorded run, for the pager.
static void printpaged(void *run)
{
    valueselection all = {0, 0, drillnone};
    const recordedrun *r = static_cast<const recordedrun *>(run);
    printtrace(r->rec, &all, r->e);
}

// A check's report, for the pager.
static void printcheckpaged(void *report) { printcheck(static_cast<const checkreport *>(report)); }

// The direction field of the dialogue, pre-filled with e: a word left on the key's
// line, or the next line; Enter on the empty field and the end of input keep the e.
// 1 to decrypt: a word that begins with d or D; e or E encrypts, anything else too,
// with a note.
static int askdirection()
{
    puts("Type direction <e to encrypt, d to decrypt + ENTER>:");
    puts("Direction: ");
    fputs("e\r", stdout);
    flushforinput(stdin);  // the field stands on the screen before the program waits
    char word[256] = "e";
    int c = getc(stdin);
    while (c == ' ' || c == '\t' || c == '\r')
        c = getc(stdin);
    if (c != '\n' && c != EOF) {
        ungetc(c, stdin);  // a word on the key's line
    } else if (c == EOF) {
        putchar('\n');  // the field's line ends here
        return 0;
    }
    char line[256];
    long length;
    int n = readline(stdin, line, sizeof line, &length);
    if (n < 0)
        putchar('\n');
    size_t start = strspn(line, " \t");
    if (n > 0 && line[start] != 0)
        snprintf(word, sizeof word, "%.*s", static_cast<int>(strcspn(line + start, " \t")),
                 line + start);
    if (word[0] == 'd' || word[0] == 'D')
        return 1;
    if (word[0] != 'e' && word[0] != 'E')
        puts("Note: that is neither e nor d; encrypting.");
    return 0;
}

// In the dialogue: ask for the direction, then show the trace, through the pager at a
// terminal.
static void asktrace(const int *inpt, const int *key)
{
    int decrypt = askdirection();
    putchar('\n');
    destables e;
    glerror err;
    if (!tablesread(nullptr, &e, &err))
        glfail(&err);
    desrecord rec;
    desrecordrun(&e, inpt, key, decrypt, 16, &rec);
    recordedrun run = {&rec, &e};
    paged(printpaged, &run);
}

int main(int argc, char **argv)
{
    if (argc == 1) {
        static const dialogue destrace = {
            "destrace",
            "*** PROGRAM DESTRACE ***",
            {hexfield, "Type block <16 hexadecimal characters [0..f] + ENTER>:", "Text hex: ",
             nullptr, nullptr, "Text bin:   "},
            {hexfield, "Type Key <16 hexadecimal characters [0..f] + ENTER>:", "Key hex: ", nullptr,
             nullptr, "Key bin:    "},
            nullptr,
            nullptr,
            nullptr,
            des,
            0,
            asktrace,
        };
        return rundialogue(&destrace);
    }

    command c;
    int status;
    if (!parse(argc, argv, &c, &status))
        return status;

    gl4_16array hexinbin;
    static destables e;
    static glerror err;
    char folder[4096];
    if (!folderpath(c.tables, folder, sizeof folder))
        return folderproblem("destrace", c.tables != nullptr ? c.tables : ".");
    if (!hexread(c.tables, hexinbin, &err) || !tablesread(c.tables, &e, &err))
        return tableproblem("destrace", c.tables, &err);
    if (c.mode == modetables) {
        printtablesheet(folder, &e);
        return outputstatus("destrace");
    }
    if (c.mode == modegrade) {
        static gradeclass grades;
        if (!gradefolder(c.grade, c.seed, &e, c.decrypt, c.rounds, &grades))
            return folderproblem("destrace", c.grade);
        printgrades(c.grade, c.seed, &e, c.decrypt, c.rounds, &grades, c.json);
        return outputstatus("destrace");
    }

    // The run: of BLOCK and KEY, of a student's exercise, or (a quiz) at random.
    gl64array inpt, k;
    const int random = c.block == nullptr && c.student == nullptr;
    if (c.student != nullptr) {
        exercise(c.seed, c.student, inpt, k);
    } else {
        char block[17], key[17];
        if (random) {
            randomdigits(block);
            randomdigits(key);
        } else {
            snprintf(block, sizeof block, "%s", c.block);
            snprintf(key, sizeof key, "%s", c.key);
        }
        HEXTOBIN(block, inpt, hexinbin);
        HEXTOBIN(key, k, hexinbin);
    }
    static desrecord rec;
    desrecordrun(&e, inpt, k, c.decrypt, c.rounds, &rec);
    switch (c.mode) {
    case modecheck: {
        static worksheet w;
        static checkresult result;
        if (readworksheet(c.worksheet, &rec, &w) != sheetfine) {
            printsheetfailure(c.worksheet, &w);
            return statuscommand;
        }
        checksheet(&e, &rec, &w, &result);
        status = checkstatus(&w, &result);
        if (result.count == 0) {
            printsheetfailure(c.worksheet, &w);
            return status;
        }
        checkreport report = {c.worksheet, folder, c.student, c.seed, c.first,
                              &e,          &rec,   &w,        &result};
        if (outputisconsole())
            paged(printcheckpaged, &report);
        else
            printcheck(&report);
        int written = outputstatus("destrace");
        return written != 0 ? written : status;
    }
    case modequiz:
        status = runquiz(&e, &rec, &c.sel, random, folder);
        return status != 0 ? status : outputstatus("destrace");
    case modeworksheet:
    case modeanswers: {
        sheetrun sheet = {&e, &rec, folder, c.student, c.seed, &c.sel};
        printworksheet(&sheet, c.mode == modeanswers);
        return outputstatus("destrace");
    }
    case modecompare: {
        gl64array inpt2, k2;
        static desrecord rec2;
        if (c.block2 != nullptr)
            HEXTOBIN(c.block2, inpt2, hexinbin);
        else
            memcpy(inpt2, inpt, sizeof inpt2);
        if (c.key2 != nullptr)
            HEXTOBIN(c.key2, k2, hexinbin);
        else
            memcpy(k2, k, sizeof k2);
        desrecordrun(&e, inpt2, k2, c.decrypt, c.rounds, &rec2);
        printavalanche(&rec, &rec2, &e);
        return outputstatus("destrace");
    }
    default:
        printtrace(&rec, &c.sel, &e);
        return outputstatus("destrace");
    }
}
