// Typed text into bits.
#include <ctype.h>
#include <sys/stat.h>

#include "console.h"
#include "bits.h"
#include "entry.h"
#include "output.h"

// The end of the input at an entry. Typed at a terminal (Ctrl-D), it ends this entry
// only: the line the Enter would have ended is ended, and the next entry is read from
// the terminal again. From a pipe or a file, or after a read error, it stays.
static void endofinput(FILE *in)
{
    if (ferror(in) || !inputisconsole(in))
        return;
    if (outputisconsole())
        putchar('\n');
    clearerr(in);
}

void flushforinput(FILE *in)
{
    // Asked once for standard input, whose kind does not change during a run.
    static int stdinfile = -1;
    int isfile;
    struct stat st;
    if (in == stdin && stdinfile >= 0)
        isfile = stdinfile;
    else
        isfile = fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode);
    if (in == stdin)
        stdinfile = isfile;
    if (!isfile)
        fflush(stdout);
}

void readword(FILE *in, char *field, int size, int *typed, int *longer)
{
    // What was printed stands on the screen before the program waits for typing.
    flushforinput(in);
    *typed = 0;
    *longer = 0;
    int c = getc(in);
    while (c != EOF && isspace(c))
        c = getc(in);
    if (c == EOF) {
        endofinput(in);
        return;
    }
    int n = 0;
    for (; c != EOF && !isspace(c); c = getc(in)) {
        if (n < size)
            field[n++] = static_cast<char>(c);
        else
            *longer = 1;
    }
    if (c != EOF)
        ungetc(c, in);  // the white space that ended the word stays in the input
    else
        endofinput(in);
    field[n] = 0;
    *typed = n;
}

// Print the notes about an entry: that only the first `size` characters (bytes, in an
// ASCII field) were used, and, for a hexadecimal field, at which positions the typed
// characters are not hexadecimal digits.
static void entrynotes(fieldkind kind, const char *field, int size, int typed, int longer)
{
    if (longer)
        printf("Note: only the first %d %s are used.\n", size,
               kind == hexfield ? "characters" : "bytes");
    if (kind != hexfield)
        return;
    int bad[16], nbad = 0;
    for (int i = 0; i < typed && i < 16; i++)
        if (digitvalue(field[i]) < 0)
            bad[nbad++] = i + 1;
    if (nbad == 0)
        return;
    if (nbad == 1) {
        printf("Note: the character at position %d is not a hexadecimal digit and counts as 0.\n",
               bad[0]);
        return;
    }
    fputs("Note: the characters at positions ", stdout);
    for (int i = 0; i < nbad; i++)
        printf(i == 0 ? "%d" : i < nbad - 1 ? ", %d" : " and %d", bad[i]);
    fputs(" are not hexadecimal digits and count as 0.\n", stdout);
}

// Fill a field of `size` characters with '0', show it under its label line with the
// cursor back at its start, read the word typed over it and print the notes about it.
static void typeover(fieldkind kind, const char *label, char *field, int size)
{
    for (int i = 0; i < size; i++)
        field[i] = '0';
    field[size] = 0;
    puts(label);
    fputs(field, stdout);
    putchar('\r');
    int typed, longer;
    readword(stdin, field, size, &typed, &longer);
    if (kind == asciifield)
        putchar('\n');
    entrynotes(kind, field, size, typed, longer);
}

void typeentry(fieldkind kind, const char *label, char *htext)
{
    if (kind == hexfield) {
        typeover(kind, label, htext, 16);
        return;
    }
    char stext[9];
    typeover(kind, label, stext, 8);
    ASCIITOHEX(stext, htext);
}

void HEXTOBIN(const char *htext, int *result, gl4_16array hexinbin)
{
    for (int i = 0; i < 16; i++) {
        int value = digitvalue(htext[i]);
        if (value < 0)
            value = 0;
        for (int j = 0; j < 4; j++)
            result[4 * i + j] = hexinbin[j][value];
    }
}

void ASCIITOHEX(const char *stext, char *htext)
{
    for (int i = 0; i < 8; i++) {
        unsigned char H = (static_cast<unsigned char>(stext[i]) & 0xF0) >> 4;
        unsigned char L = static_cast<unsigned char>(stext[i]) & 0x0F;
        htext[2 * i] = digitchar(H);
        htext[2 * i + 1] = digitchar(L);
    }
    htext[16] = 0;
}
