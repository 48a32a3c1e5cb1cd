// The console dialogue: load the digit table, take a block and a key, run the
// transform once, show the result, wait for a key press.
#include <stdio.h>

#include "console.h"
#include "dialogue.h"
#include "output.h"

// Take one entry into bits: the prompt, the pre-filled field typed over with its notes,
// the hexadecimal echo of an ASCII entry, and the bits line. 0 when standard input could
// not be read (nothing is shown after the field then).
static int takeentry(const entrytexts *t, char *htext, int *bits, gl4_16array hexinbin)
{
    puts(t->prompt);
    typeentry(t->kind, t->label, htext);
    if (ferror(stdin))
        return 0;
    if (t->kind == asciifield)
        printf("%s%s%s\n", t->echo, htext, t->echoend);
    HEXTOBIN(htext, bits, hexinbin);
    printbits(t->bits, bits);
    fputs("\n\n", stdout);
    return 1;
}

// The end of a dialogue whose standard input could not be read (a directory, a read
// error): what was printed, a message on standard error naming the program; status 1.
static int unreadable(const dialogue *d)
{
    outputstatus(d->name);
    fprintf(stderr, "%s: the input could not be read\n", d->name);
    return 1;
}

// The end of the dialogue: "Press ENTER" and the key press; the exit status.
static int closing(const dialogue *d)
{
    if (ferror(stdin))
        return unreadable(d);
    puts("Press ENTER");
    waitforkey();
    return outputstatus(d->name);
}

int rundialogue(const dialogue *d)
{
    gl64array inpt, key, jotput;
    gl4_16array hexinbin;
    destables e;
    gl56array glicd;
    int desflg, ksflg, cyflg;
    char htext[17], hkey[17];

    // Standard output is written where the dialogue waits and at its end, in a few
    // pieces, whether or not it is a terminal.
    setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    clearscreen();
    hexload(hexinbin);
    putchar('\n');
    puts(d->banner);
    putchar('\n');
    if (!takeentry(&d->block, htext, inpt, hexinbin) || !takeentry(&d->key, hkey, key, hexinbin))
        return unreadable(d);

    if (d->trace != nullptr) {
        d->trace(inpt, key);
        putchar('\n');
        return closing(d);
    }
    // The load flags set: the transform reads the three engine table files.
    ksflg = cyflg = desflg = 1;
    // Where a person sees the dialogue, the running text stands there while the
    // transform runs.
    fputs(d->running, stdout);
    if (outputisconsole())
        fflush(stdout);
    d->transform(inpt, key, jotput, &desflg, e.ip, e.ipinverse, &ksflg, e.pc1, e.pc2, glicd, &cyflg,
                 e.expansion, e.p, e.sboxes, e.forms);
    puts("Done.");
    putchar('\n');
    if (d->showchars) {
        fputs("\nDecipher ASCII: ", stdout);
        BINTOCHARS(jotput);
        putchar('\n');
    }
    BINTOHEX(jotput, d->resultlabel);
    putchar('\n');
    printbits(d->resultbits, jotput);
    putchar('\n');
    putchar('\n');
    return closing(d);
}
