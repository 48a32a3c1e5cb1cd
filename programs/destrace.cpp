// destrace: every step of DES on one block, two runs compared round by round, a
// computation by hand checked, and a quiz.
// Without arguments it asks for block, key and direction in the dialogue of cipher.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "check.h"
#include "cmdline.h"
#include "dialogue.h"
#include "pager.h"
#include "quiz.h"
#include "tablefolder.h"
#include "text.h"
#include "textline.h"
#include "trace.h"

static const char usage[] =
    "usage: destrace [-d] [--rounds N] [--keys | --round N] BLOCK KEY\n"
    "       destrace [-d] [--rounds N] BLOCK KEY --vs BLOCK2 | --vs-key KEY2\n"
    "       destrace --check WORKSHEET [-d] [--rounds N] BLOCK KEY\n"
    "       destrace --quiz [-d] [--rounds N] [--keys | --round N] [BLOCK KEY]\n"
    "       destrace -h | --help\n";

static const char intro[] =
    "destrace: every step of DES (FIPS PUB 46-3) on one 64-bit block, from the table\n"
    "files in the working directory (or --tables DIR); a check of a computation by\n"
    "hand; a quiz.\n"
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
    "                                  key at random when not given)\n"
    "  destrace                        ask for block, key and direction (d decrypts,\n"
    "                                  e or Enter encrypts); at a terminal the trace\n"
    "                                  is shown through $PAGER, else less (on\n"
    "                                  Windows more)\n"
    "\n";

static const char outro[] =
    "  --                    the end of the options\n"
    "\n"
    "BLOCK, KEY, BLOCK2 and KEY2 are 16 hexadecimal digits each (0-9, a-f or A-F).\n"
    "\n"
    "A worksheet holds values, one a line, as NAME = VALUE (or NAME VALUE), any of\n"
    "them in any order; VALUE in hexadecimal or binary digits, blanks allowed between\n"
    "them; # begins a comment. The names, as the trace labels the values (case and\n"
    "blanks do not matter; Ri names a round by the R it takes, R0 for round 1):\n"
    "  C0..C16, D0..D16     C and D after PC-1 and after each round's shifts\n"
    "  K1..K16              the round keys, numbered as the key schedule makes them\n"
    "  L0..L16, R0..R16     the halves after IP and after each round\n"
    "  E(R0)                E of round 1's R, to E(R15)\n"
    "  E(R0)+K1             E(R) xor K in round 1 (also E(R0) xor K1, or E(R0)+K)\n"
    "  S1(R0,K1)..S8(R0,K1) each S-box's output in round 1 (also S1(R0))\n"
    "  S(R0,K1)             the S-boxes' output in round 1 (also S(R0))\n"
    "  f(R0,K1)             f(R, K) = P(S) in round 1 (also f(R0))\n"
    "  R16 L16              the preoutput (also preoutput)\n"
    "  Ciphertext           the result (Plaintext when decrypting; also result)\n"
    "Each value given is right or wrong; at the first wrong one, the check says what\n"
    "it is made from and which usual mistake gives it.\n"
    "\n"
    "Exit status: 0 done, every value of a worksheet right; 1 a table file or its\n"
    "folder cannot be used, the input read or the output written; 2 a wrong command\n"
    "line, or a worksheet that cannot be read; 3 a value of the worksheet is wrong.\n"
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
    optquiz,
    opttables,
    opthelp
};
static const optionspec options[] = {
    {"-d", nullptr, optionflag, 0, 0, nullptr, nullptr, "decrypt (with any of the above)"},
    {"--rounds", nullptr, optionnumber, 1, 16, "N", "a number of rounds",
     "DES of N rounds, 1 to 16: N rounds, the swap and\ninverse IP"},
    {"--round", nullptr, optionnumber, 1, 16, "N", "a round",
     "round N only, with the key schedule round of its\nkey (trace, quiz)"},
    {"--keys", nullptr, optionflag, 0, 0, nullptr, nullptr, "the key schedule only (trace, quiz)"},
    {"--vs", nullptr, optiontext, 0, 0, "BLOCK2", "a second block",
     "compare with the run on BLOCK2, round by round"},
    {"--vs-key", nullptr, optiontext, 0, 0, "KEY2", "a second key",
     "compare with the run under KEY2, round by round"},
    {"--check", nullptr, optiontext, 0, 0, "WORKSHEET", "a worksheet",
     "check the values in the file WORKSHEET (-: standard\ninput)"},
    {"--quiz", nullptr, optionflag, 0, 0, nullptr, nullptr,
     "ask for one value after the other (block and key at\nrandom when not given)"},
    {"--tables", nullptr, optiontext, 0, 0, "DIR", "a folder",
     "read the table files from DIR (default: the working\ndirectory)"},
    {"--help", "-h", optionflag, 0, 0, nullptr, nullptr, "this text"},
};
static const commandspec commandline = {
    "destrace", usage, intro, outro, options, static_cast<int>(sizeof options / sizeof options[0]),
    2};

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

// The command line.
struct command {
    int decrypt, rounds, check, quiz;
    traceselection sel;
    const char *block, *key, *block2, *key2, *worksheet, *tables;
};

// Read the command line into c; 0 when done (help printed, or an error said), with the
// exit status in *status.
static int parse(int argc, char **argv, command *c, int *status)
{
    *c = {0, 16, 0, 0, {0, 0}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    optionvalue v[sizeof options / sizeof options[0]];
    const char *operands[2];
    int noperands;
    if (!parsecommand(&commandline, argc, argv, v, operands, &noperands, status))
        return 0;
    *status = statuscommand;
    c->decrypt = v[optdecrypt].given > 0;
    c->check = v[optcheck].given > 0;
    c->worksheet = v[optcheck].text;
    c->quiz = v[optquiz].given > 0;
    c->sel.keys = v[optkeys].given > 0;
    c->block2 = v[optvs].text;
    c->key2 = v[optvskey].text;
    c->tables = v[opttables].text;
    if (v[optrounds].given)
        c->rounds = static_cast<int>(v[optrounds].number);
    int round = v[optround].given ? static_cast<int>(v[optround].number) : 0;
    c->sel.round = round;
    c->block = noperands > 0 ? operands[0] : nullptr;
    c->key = noperands > 1 ? operands[1] : nullptr;
    int compare = c->block2 != nullptr || c->key2 != nullptr, part = c->sel.keys || round > 0;
    const char *clash = nullptr;
    if (v[optvs].given + v[optvskey].given > 1)
        clash = "give one of --vs and --vs-key, once";
    else if (c->check && c->quiz)
        clash = "give one of --check and --quiz";
    else if ((c->check || c->quiz) && compare)
        clash = "--vs and --vs-key compare traces";
    else if (c->sel.keys && round > 0)
        clash = "give one of --keys and --round";
    else if ((c->check || compare) && part)
        clash = "--keys and --round select a part of a trace or a quiz";
    if (clash != nullptr) {
        argumenterror(clash, "");
        return 0;
    }
    char name[120];
    if (round > c->rounds) {
        snprintf(name, sizeof name, "--round %d: there %s only %d round%s", round,
                 c->rounds == 1 ? "is" : "are", c->rounds, c->rounds == 1 ? "" : "s");
        argumenterror(name, "");
        return 0;
    }
    if (c->block == nullptr || c->key == nullptr) {
        if (!c->quiz || c->block != nullptr) {
            argumenterror(c->block == nullptr ? "missing BLOCK and KEY" : "missing KEY", "");
            return 0;
        }
    } else if (!checkdigits("block", c->block) || !checkdigits("key", c->key)) {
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
    unsigned char bytes[8] = {};
    FILE *device = fopen("/dev/urandom", "rb");
    if (device == nullptr || fread(bytes, 1, sizeof bytes, device) != sizeof bytes) {
        unsigned long long x =
            static_cast<unsigned long long>(time(nullptr)) * 0x9E3779B97F4A7C15ULL ^
            static_cast<unsigned long long>(clock()) ^ reinterpret_cast<unsigned long long>(text);
        for (unsigned char &b : bytes) {
            x ^= x >> 29;
            x *= 0xBF58476D1CE4E5B9ULL;
            b = static_cast<unsigned char>(x >> 56);
        }
    }
    if (device != nullptr)
        fclose(device);
    for (int i = 0; i < 8; i++)
        snprintf(text + 2 * i, 3, "%02x", bytes[i]);
}

// A recorded run and the tables it was made with.
struct recordedrun {
    const desrecord *rec;
    destables *e;
};

// The whole trace of a recorded run, for the pager.
static void printpaged(void *run)
{
    traceselection all = {0, 0};
    const recordedrun *r = static_cast<const recordedrun *>(run);
    printtrace(r->rec, &all, r->e);
}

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
    char block[17], key[17];
    int random = c.block == nullptr;
    if (random) {
        randomdigits(block);
        randomdigits(key);
    } else {
        snprintf(block, sizeof block, "%s", c.block);
        snprintf(key, sizeof key, "%s", c.key);
    }

    gl4_16array hexinbin;
    gl64array inpt, k, inpt2, k2;
    static destables e;
    static glerror err;
    char folder[4096];
    if (!folderpath(c.tables, folder, sizeof folder))
        return folderproblem("destrace", c.tables != nullptr ? c.tables : ".");
    if (!hexread(c.tables, hexinbin, &err) || !tablesread(c.tables, &e, &err))
        return tableproblem("destrace", c.tables, &err);
    HEXTOBIN(block, inpt, hexinbin);
    HEXTOBIN(key, k, hexinbin);
    desrecord rec;
    desrecordrun(&e, inpt, k, c.decrypt, c.rounds, &rec);
    if (c.check) {
        status = checkworksheet(c.worksheet, &e, &rec);
        int written = outputstatus("destrace");
        return written != 0 ? written : status;
    }
    if (c.quiz)
        runquiz(&e, &rec, &c.sel, random);
    else if (c.block2 != nullptr || c.key2 != nullptr) {
        HEXTOBIN(c.block2 != nullptr ? c.block2 : block, inpt2, hexinbin);
        HEXTOBIN(c.key2 != nullptr ? c.key2 : key, k2, hexinbin);
        desrecord rec2;
        desrecordrun(&e, inpt2, k2, c.decrypt, c.rounds, &rec2);
        printavalanche(&rec, &rec2);
    } else {
        printtrace(&rec, &c.sel, &e);
    }
    return outputstatus("destrace");
}
