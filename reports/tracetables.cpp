// The tables in the standard's layout.
#include <stdio.h>
#include <string.h>

#include "standard.h"
#include "tablelist.h"
#include "text.h"
#include "tracetables.h"

void printlaidout(const destables *e, int table, int first, int last, int marks)
{
    int mine[64], theirs[64];
    const int columns = tableinfos[table].columns;
    tableentries(e, nullptr, table, mine);
    standardentries(table, theirs);
    for (int row = first; row < last; row++) {
        fputs(" ", stdout);
        for (int c = 0; c < columns; c++) {
            int j = row * columns + c;
            const int end = c == columns - 1;
            printf("%4d%s", mine[j], !marks ? "" : mine[j] != theirs[j] ? "*" : end ? "" : " ");
        }
        putchar('\n');
    }
}

void printsbox(const destables *e, int b, int marks)
{
    printf("  S%d:     ", b + 1);
    for (int c = 0; c < 16; c++)
        printf(marks && c < 15 ? "%3d " : "%3d", c);
    putchar('\n');
    for (int row = 0; row < 4; row++) {
        printf("  row %d   ", row);
        for (int c = 0; c < 16; c++) {
            int entry = e->sboxes[c][row][b];
            if (marks)
                printf("%3d%s", entry,
                       entry != standards[b][16 * row + c] ? "*"
                       : c == 15                           ? ""
                                                           : " ");
            else
                printf("%3d", entry);
        }
        putchar('\n');
    }
}

void shortpath(const char *path, int most, char *shown, int size)
{
    char safe[4200];
    safetext(path, safe, sizeof safe);
    const size_t length = strlen(safe);
    if (length <= static_cast<size_t>(most)) {
        snprintf(shown, size, "%s", safe);
        return;
    }
    const char *from = safe + length - (most - 3);
    while ((static_cast<unsigned char>(*from) & 0xC0) == 0x80)
        from++;  // not inside a character
    snprintf(shown, size, "...%s", from);
}

void tablestext(const char *folder, const destables *e, char *text, int size)
{
    char list[200], shown[100];
    if (differingtables(e, list, sizeof list) == 0) {
        snprintf(text, size, "the standard's.");
        return;
    }
    shortpath(folder, 60, shown, sizeof shown);
    snprintf(text, size, "%s, differ in %s.", shown, list);
}

void printtablesline(const char *folder, const destables *e)
{
    char text[4600];
    tablestext(folder, e, text, sizeof text);
    printwrapped("Tables: ", 8, text);
}

void printtablesheet(const char *folder, const destables *e)
{
    char shown[100];
    shortpath(folder, 66, shown, sizeof shown);
    printf("DES tables: %s\n", shown);
    printtablesline(folder, e);
    char list[200];
    if (differingtables(e, list, sizeof list) > 0)
        puts("A * marks an entry that differs from the standard's.");
    static const struct {
        int table;
        const char *title;
    } laid[] = {
        {tableip, "IP, the initial permutation: bit j of L0 R0 is bit IP(j) of the block"},
        {tableipm, "Inverse IP: bit j of the result is bit IP-1(j) of R16 L16"},
        {tablepc1, "PC-1: C0 from the first 4 rows, D0 from the last 4 (key bits)"},
        {tablepc2, "PC-2: bit j of Kn is bit PC-2(j) of Cn Dn"},
        {tablee, "E: bit j of E(R) is bit E(j) of R"},
        {tablep, "P: bit j of f is bit P(j) of S"},
    };
    for (const auto &t : laid) {
        printf("\n%s\n", t.title);
        printlaidout(e, t.table, 0, tableinfos[t.table].size / tableinfos[t.table].columns, 1);
        if (t.table == tablepc1) {
            fputs("\nThe left shifts of C and D in key schedule rounds 1 to 16:\n ", stdout);
            for (int n = 0; n < 16; n++)
                printf("%4d", ksshifts(n));
            putchar('\n');
        }
    }
    puts("\nThe S-boxes: the row from bits 1 and 6 of the six, the column from bits 2 to 5");
    for (int b = 0; b < 8; b++) {
        putchar('\n');
        printsbox(e, b, 1);
    }
}
