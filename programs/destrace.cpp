// destrace: every step of DES on one block, or two runs compared round by round.
//   destrace [-d] BLOCK KEY [--vs BLOCK2 | --vs-key KEY2]
// Without arguments it asks for block, key and direction in the dialogue of cipher.
#include <stdio.h>
#include <string.h>

#include "dialogue.h"
#include "trace.h"

static const char usage[] = "usage: destrace [-d] BLOCK KEY [--vs BLOCK2 | --vs-key KEY2]\n";

static const char help[] =
    "destrace: every step of DES (FIPS PUB 46-3) on one 64-bit block, from the table\n"
    "files in the working directory.\n"
    "\n"
    "  destrace BLOCK KEY                 trace encrypting BLOCK under KEY\n"
    "  destrace -d BLOCK KEY              trace decrypting BLOCK under KEY\n"
    "  destrace [-d] BLOCK KEY --vs BLOCK2      compare BLOCK with BLOCK2, round by round\n"
    "  destrace [-d] BLOCK KEY --vs-key KEY2    compare KEY with KEY2, round by round\n"
    "  destrace                           ask for block, key and direction\n"
    "  destrace -h, --help                this text\n"
    "\n"
    "BLOCK, KEY, BLOCK2 and KEY2 are 16 hexadecimal digits each (0-9, a-f or A-F).\n"
    "Example: destrace 0123456789abcdef 133457799bbcdff1 | less\n";

// A malformed command line: what is wrong and the usage line on standard error.
static int argumenterror(const char *what, const char *arg)
{
    fprintf(stderr, "destrace: %s%s\n%s", what, arg, usage);
    return 2;
}

// Whether `arg` is 16 hexadecimal digits; if not, says why on standard error.
static int checkdigits(const char *name, const char *arg)
{
    size_t n = strlen(arg);
    for (size_t i = 0; i < n && i < 16; i++)
        if (hexdigit(arg[i]) < 0) {
            fprintf(stderr,
                    "destrace: %s %s: the character at position %zu is not a hexadecimal "
                    "digit\n%s",
                    name, arg, i + 1, usage);
            return 0;
        }
    if (n != 16) {
        fprintf(stderr, "destrace: %s %s: %zu digits, not 16\n%s", name, arg, n, usage);
        return 0;
    }
    return 1;
}

// In the dialogue: ask for the direction, then print the trace.
static void asktrace(const int *inpt, const int *key, enginestate *e)
{
    puts("Type direction <e to encrypt, d to decrypt + ENTER>:");
    puts("Direction: ");
    char field[17] = "e";
    fputs(field, stdout);
    putchar('\r');
    int typed, longer;
    readword(stdin, field, 16, &typed, &longer);
    int decrypt = field[0] == 'd' || field[0] == 'D';
    if (!decrypt && field[0] != 'e' && field[0] != 'E')
        puts("Note: that is neither e nor d; encrypting.");
    putchar('\n');
    printtrace(inpt, key, decrypt, e);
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

    int decrypt = 0;
    const char *block = nullptr, *key = nullptr, *block2 = nullptr, *key2 = nullptr;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strcmp(a, "-h") == 0 || strcmp(a, "--help") == 0) {
            fputs(help, stdout);
            return outputstatus("destrace");
        }
        if (strcmp(a, "-d") == 0) {
            decrypt = 1;
        } else if (strcmp(a, "--vs") == 0 || strcmp(a, "--vs-key") == 0) {
            if (block2 != nullptr || key2 != nullptr)
                return argumenterror("give one of --vs and --vs-key, once", "");
            if (i + 1 == argc)
                return argumenterror(a, strcmp(a, "--vs") == 0 ? " needs a second block"
                                                               : " needs a second key");
            if (strcmp(a, "--vs") == 0)
                block2 = argv[++i];
            else
                key2 = argv[++i];
        } else if (a[0] == '-' && a[1] != 0) {
            return argumenterror("unknown option ", a);
        } else if (block == nullptr) {
            block = a;
        } else if (key == nullptr) {
            key = a;
        } else {
            return argumenterror("one argument too many: ", a);
        }
    }
    if (block == nullptr || key == nullptr)
        return argumenterror(block == nullptr ? "missing BLOCK and KEY" : "missing KEY", "");
    if (!checkdigits("block", block) || !checkdigits("key", key) ||
        (block2 != nullptr && !checkdigits("second block", block2)) ||
        (key2 != nullptr && !checkdigits("second key", key2)))
        return 2;

    gl4_16array hexinbin;
    gl64array inpt, k, inpt2, k2;
    enginestate e;
    hexload(hexinbin);
    HEXTOBIN(block, inpt, hexinbin);
    HEXTOBIN(key, k, hexinbin);
    HEXTOBIN(block2 != nullptr ? block2 : block, inpt2, hexinbin);
    HEXTOBIN(key2 != nullptr ? key2 : key, k2, hexinbin);
    if (block2 != nullptr || key2 != nullptr)
        printavalanche(inpt, k, inpt2, k2, decrypt, &e);
    else
        printtrace(inpt, k, decrypt, &e);
    return outputstatus("destrace");
}
