// A teacher's sheets: worksheets, answer keys, grades.
#include <stdio.h>
#include <string.h>

#include "bits.h"
#include "tablelist.h"
#include "text.h"
#include "tracesheet.h"
#include "tracetables.h"

// Print text as comment lines of a worksheet, "# " before each, wrapped within 80
// columns at its blanks, the lines after the first indented.
static void printcomment(const char *text)
{
    const char *p = text;
    int first = 1;
    while (*p != 0) {
        const int room = first ? 78 : 76;
        int length = static_cast<int>(strlen(p));
        int cut = length;
        if (length > room) {
            cut = room;
            while (cut > 0 && p[cut] != ' ')
                cut--;
            if (cut == 0)
                cut = room;  // one word longer than the line
        }
        printf("%s%.*s\n", first ? "# " : "#   ", cut, p);
        p += cut;
        while (*p == ' ')
            p++;
        first = 0;
    }
}

void printworksheet(const sheetrun *s, int answers)
{
    const desrecord *r = s->r;
    char block[17], key[17], run[40] = "", text[400], tables[300];
    hexdigits(r->block, 64, block);
    hexdigits(r->key, 64, key);
    if (r->rounds < 16)
        snprintf(run, sizeof run, ", %d round%s", r->rounds, r->rounds == 1 ? "" : "s");
    const char *what = answers ? "answer key" : "worksheet";
    const char *direction = r->decrypt ? "decrypting" : "encrypting";
    char command[200], options[40] = "";
    snprintf(options, sizeof options, "%s%s%s", r->decrypt ? " -d" : "",
             r->rounds < 16 ? " --rounds " : "", "");
    if (r->rounds < 16)
        snprintf(options + strlen(options), sizeof options - strlen(options), "%d", r->rounds);
    if (s->student != nullptr) {
        char student[120];
        shortpath(s->student, 30, student, sizeof student);
        snprintf(text, sizeof text, "DES %s of %s (exercise, seed %llu): %s %s under %s%s.", what,
                 student, s->seed, direction, block, key, run);
        snprintf(command, sizeof command, "destrace --check FILE%s --exercise %s --seed %llu",
                 options, s->student, s->seed);
    } else {
        snprintf(text, sizeof text, "DES %s: %s %s under %s%s.", what, direction, block, key, run);
        snprintf(command, sizeof command, "destrace --check FILE%s %s %s", options, block, key);
    }
    printcomment(text);
    tablestext(s->folder, s->e, tables, sizeof tables);
    snprintf(text, sizeof text, "Tables: %s", tables);
    printcomment(text);
    printcomment("Write each value after its = in hexadecimal or binary; # begins a comment.");
    char safe[200];
    safetext(command, safe, sizeof safe);
    if (strlen(safe) + 4 <= 80 && strcmp(safe, command) == 0) {
        printcomment("Check it with:");
        printf("#   %s\n", command);
    }
    const int count = valuecount(r);
    for (int i = 0; i < count; i++) {
        valueid v = valueat(r, i);
        if (!valueselected(r, s->sel, v))
            continue;
        char name[16], value[17] = "";
        valuename(r, v, name, sizeof name);
        if (answers)
            hexdigits(valuebits(r, v), valuesize(v.kind), value);
        printf("%-11s = %-16s  # %d bits\n", name, value, valuesize(v.kind));
    }
}

// The mistakes the class made first, by kind: how many worksheets each.
struct mistakecount {
    int kind;  // a mistakekind, or nomistake for a value no usual mistake gives
    int count;
};

// Count the first mistakes of the rows by kind, most common first (in the catalogue's
// order among equals); their number.
static int countmistakes(const gradeclass *c, mistakecount *counts)
{
    int n = 0;
    for (int i = 0; i < c->count; i++) {
        const graderow *row = &c->rows[i];
        if (row->fileproblem != sheetfine || row->wrong == 0)
            continue;
        int kind = row->found ? row->m.kind : nomistake, j = 0;
        while (j < n && counts[j].kind != kind)
            j++;
        if (j == n)
            counts[n++] = {kind, 0};
        counts[j].count++;
    }
    for (int j = 1; j < n; j++)
        for (int i = j; i > 0 && (counts[i - 1].count < counts[i].count ||
                                  (counts[i - 1].count == counts[i].count &&
                                   counts[i - 1].kind > counts[i].kind));
             i--) {
            mistakecount x = counts[i];
            counts[i] = counts[i - 1];
            counts[i - 1] = x;
        }
    return n;
}

// What a row says when its worksheet gave nothing to judge.
static const char *unjudged(const graderow *row)
{
    switch (row->fileproblem) {
    case sheetcannotopen:
        return "the file cannot be opened";
    case sheetcannotread:
        return "the file cannot be read";
    case sheettoolong:
        return "the file is longer than 1 MiB";
    default:
        return row->unread > 0 ? "no line could be read" : "no values";
    }
}

// The grades as text.
static void printgradetext(const char *folder, unsigned long long seed, const destables *e,
                           int decrypt, int rounds, const gradeclass *c)
{
    char shown[100], text[300];
    shortpath(folder, 60, shown, sizeof shown);
    snprintf(text, sizeof text, "Grades of %s: the exercises of seed %llu, %s, %d round%s.", shown,
             seed, decrypt ? "decrypting" : "encrypting", rounds, rounds == 1 ? "" : "s");
    printwrapped("", 2, text);
    printtablesline(folder, e);
    int allright = 0, wrong = 0, unread = 0;
    for (int i = 0; i < c->count; i++) {
        const graderow *row = &c->rows[i];
        if (row->fileproblem != sheetfine || row->values == 0)
            unread++;
        else if (row->wrong > 0 || row->unread > 0)
            wrong++;
        else
            allright++;
    }
    snprintf(text, sizeof text,
             "%d worksheet%s: %d all right, %d with a wrong value or a line not read, %d that "
             "give%s nothing to check.",
             c->count, c->count == 1 ? "" : "s", allright, wrong, unread, unread == 1 ? "s" : "");
    putchar('\n');
    printwrapped("", 0, text);
    if (c->more > 0)
        printf("%d more files were left out: at most %d are graded.\n", c->more, gradeclass::most);
    puts("\nstudent         right  unread  first wrong  its mistake");
    for (int i = 0; i < c->count; i++) {
        const graderow *row = &c->rows[i];
        char student[100], right[24] = "-", unreadtext[12] = "-";
        shortpath(row->student, 60, student, sizeof student);
        if (strlen(student) > 13) {
            puts(student);  // a long name on a line of its own
            student[0] = 0;
        }
        const char *mistake = "";
        if (row->fileproblem == sheetfine) {
            snprintf(right, sizeof right, "%d/%d", row->right, row->values);
            snprintf(unreadtext, sizeof unreadtext, "%d", row->unread);
        }
        if (row->fileproblem != sheetfine || row->values == 0)
            mistake = unjudged(row);
        else if (row->wrong > 0)
            mistake = row->found ? row->phrase : "none of the usual mistakes";
        char columns[120];
        int length = snprintf(columns, sizeof columns, "%-13s %7s  %6s  %-11s  ", student, right,
                              unreadtext, row->wrong > 0 ? row->firstname : "-");
        if (*mistake == 0) {
            while (length > 0 && columns[length - 1] == ' ')
                columns[--length] = 0;
            puts(columns);
        } else {
            // The mistake, wrapped within 80 columns under its heading.
            printwrapped(columns, 43, mistake);
        }
    }
    mistakecount counts[mistakekinds];
    int n = countmistakes(c, counts);
    if (n == 0)
        return;
    puts("\nThe class's most common mistakes, at each worksheet's first wrong value:");
    for (int j = 0; j < n; j++) {
        snprintf(text, sizeof text, "%s",
                 counts[j].kind == nomistake ? "none of the usual mistakes"
                                             : mistaketitle(counts[j].kind));
        char count[16];
        snprintf(count, sizeof count, "%5d  ", counts[j].count);
        printwrapped(count, 7, text);
    }
}

// A member of a JSON object on a line of its own: the indent, the name, the value as a
// string; `last` ends the object's members.
static void jsonmember(int indent, const char *name, const char *value, int last)
{
    printf("%*s\"%s\": ", indent, "", name);
    jsonstring(stdout, value);
    puts(last ? "" : ",");
}

// The grades as one JSON object, a member to a line.
static void printgradejson(const char *folder, unsigned long long seed, const destables *e,
                           int decrypt, int rounds, const gradeclass *c)
{
    char list[200];
    puts("{");
    jsonmember(2, "folder", folder, 0);
    printf("  \"seed\": %llu,\n  \"decrypt\": %s,\n  \"rounds\": %d,\n", seed,
           decrypt ? "true" : "false", rounds);
    if (differingtables(e, list, sizeof list) == 0) {
        jsonmember(2, "tables", "standard", 0);
    } else {
        puts("  \"tables\": {");
        jsonmember(4, "differ", list, 1);
        puts("  },");
    }
    printf("  \"more_files\": %d,\n  \"students\": [", c->more);
    for (int i = 0; i < c->count; i++) {
        const graderow *row = &c->rows[i];
        char block[17], key[17];
        hexdigits(row->block, 64, block);
        hexdigits(row->key, 64, key);
        printf("%s\n    {\n", i == 0 ? "" : ",");
        jsonmember(6, "student", row->student, 0);
        jsonmember(6, "file", row->file, 0);
        jsonmember(6, "block", block, 0);
        jsonmember(6, "key", key, 0);
        if (row->fileproblem != sheetfine) {
            puts("      \"read\": false,");
            jsonmember(6, "problem", unjudged(row), 1);
            fputs("    }", stdout);
            continue;
        }
        printf("      \"read\": true,\n      \"values\": %d,\n      \"right\": %d,\n"
               "      \"wrong\": %d,\n      \"unread_lines\": %d,\n",
               row->values, row->right, row->wrong, row->unread);
        if (row->wrong == 0) {
            puts("      \"first_wrong\": null");
            fputs("    }", stdout);
            continue;
        }
        puts("      \"first_wrong\": {");
        jsonmember(8, "value", row->firstname, 0);
        printf("        \"line\": %d,\n", row->line);
        if (row->found) {
            jsonmember(8, "mistake", mistakecode(row->m.kind), 0);
            jsonmember(8, "words", row->phrase, 1);
        } else {
            puts("        \"mistake\": null");
        }
        fputs("      }\n    }", stdout);
    }
    printf("\n  ],\n  \"common_mistakes\": [");
    mistakecount counts[mistakekinds];
    int n = countmistakes(c, counts);
    for (int j = 0; j < n; j++) {
        printf("%s\n    {\n", j == 0 ? "" : ",");
        if (counts[j].kind == nomistake)
            puts("      \"mistake\": null,");
        else
            jsonmember(6, "mistake", mistakecode(counts[j].kind), 0);
        jsonmember(6, "title",
                   counts[j].kind == nomistake ? "none of the usual mistakes"
                                               : mistaketitle(counts[j].kind),
                   0);
        printf("      \"worksheets\": %d\n    }", counts[j].count);
    }
    printf("%s]\n}\n", n > 0 ? "\n  " : "");
}

void printgrades(const char *folder, unsigned long long seed, const destables *e, int decrypt,
                 int rounds, const gradeclass *c, int json)
{
    if (json)
        printgradejson(folder, seed, e, decrypt, rounds, c);
    else
        printgradetext(folder, seed, e, decrypt, rounds, c);
}
