// The console dialogue: load the digit table, take a block and a key, run the
// transform once, show the result, wait for a key press.
#include <cstdio>

#include "console.h"
#include "convert.h"
#include "dialogue.h"
#include "entry.h"

// Read hex.dat: the 4-bit forms of 0 to 15 used by HEXTOBIN.
static void loadhex(gl4_16array hexinbin)
{
    FILE *infile;
    glopen(&infile, "hex.dat");
    glbits(infile, "hex.dat", 1, hexinbin);
    std::fclose(infile);
}

// Print the label and the 64 bits of a vector as digits 0 and 1, no separator.
static void printbits(const char *label, const int *bits)
{
    char line[65];
    for (int j = 0; j < 64; j++)
        line[j] = bits[j] ? '1' : '0';
    line[64] = 0;
    std::fputs(label, stdout);
    std::fputs(line, stdout);
}

// Fill a field of `size` characters with '0', show it under its label with the cursor
// back at its start, and read the word typed over it.
static void typeover(const char *label, char *field, int size, int *typed, int *longer)
{
    for (int i = 0; i < size; i++)
        field[i] = '0';
    field[size] = 0;
    std::puts(label);
    std::fputs(field, stdout);
    std::putchar('\r');
    readword(field, size, typed, longer);
}

// Take one entry into bits: the prompt, the pre-filled field typed over, the notes,
// the hexadecimal echo of an ASCII entry, and the bits line.
static void takeentry(const entrytexts *t, char *htext, int *bits, gl4_16array hexinbin)
{
    std::puts(t->prompt);
    int typed, longer;
    if (t->echo == nullptr) {
        typeover(t->label, htext, 16, &typed, &longer);
        entrynotes(htext, 16, typed, longer, 1);
    } else {
        char stext[9];
        typeover(t->label, stext, 8, &typed, &longer);
        std::putchar('\n');
        entrynotes(stext, 8, typed, longer, 0);
        ASCIITOHEX(stext, htext);
        std::printf(t->echo, htext);
    }
    HEXTOBIN(htext, bits, hexinbin);
    printbits(t->bits, bits);
    std::fputs("\n\n", stdout);
}

int rundialogue(const dialogue *d)
{
    gl64array inpt, key, jotput, ip, ipm;
    gl56array ipc1, glicd;
    gl48array ipc2, iet;
    gl32array ipp;
    gl16_4_8array is;
    gl4_16array ibin, hexinbin;
    int desflg, ksflg, cyflg;
    char htext[17], hkey[17];

    clearscreen();
    loadhex(hexinbin);
    std::putchar('\n');
    std::puts(d->banner);
    std::putchar('\n');
    takeentry(&d->block, htext, inpt, hexinbin);
    takeentry(&d->key, hkey, key, hexinbin);

    ksflg = cyflg = desflg = 1;
    std::fputs(d->running, stdout);
    std::fflush(stdout);
    d->transform(inpt, key, jotput, &desflg, ip, ipm, &ksflg, ipc1, ipc2, glicd, &cyflg, iet, ipp,
                 is, ibin);
    std::puts("Done.");
    std::putchar('\n');
    if (d->showchars) {
        std::fputs("\nDecipher ASCII: ", stdout);
        BINTOCHARS(jotput);
        std::putchar('\n');
    }
    BINTOHEX(jotput, d->resultlabel);
    std::putchar('\n');
    printbits(d->resultbits, jotput);
    std::putchar('\n');
    std::putchar('\n');
    std::puts("Press ENTER");
    waitforkey();

    // A result that could not be written is a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: the output could not be written\n", d->name);
        return 1;
    }
    return 0;
}
