// A worksheet: the values of a computation by hand, one a line as NAME = VALUE (or
// NAME VALUE), read the way students write them. A line that cannot be read is noted
// with why and, where there is one, the fix; every other line is read.
#ifndef DES_TUTOR_SHEET_H
#define DES_TUTOR_SHEET_H

#include "values.h"

// The most bytes a worksheet may have.
const long longestsheet = 1L << 20;
// The longest line read, in bytes.
const int longestsheetline = 254;

// Read a value as written for a value of this kind: hexadecimal or binary digits,
// blanks (or commas) between groups of them allowed, "0x" before a group or "h" after
// it for hexadecimal, "0b" for binary; an S-box's output also as a decimal entry 0 to 15
// ("12"), the S-boxes' output S as eight of them. 1 with the bits; 0 with what is wrong
// in why and, where there is one, the fix ("drop the 0x: ...") in fix.
int readvaluetext(int kind, const char *text, int *bits, char *why, int whysize, char *fix,
                  int fixsize);

// A line that cannot be read.
struct sheetproblem {
    int line;       // its number, from 1
    char name[48];  // the name as written, safe to print (empty where there is none)
    char why[100];  // what is wrong
    char fix[80];   // the fix, or empty
};

// What is wrong with a worksheet's file as a whole.
enum sheetfileproblem {
    sheetfine,
    sheetcannotopen,  // it cannot be opened
    sheetcannotread,  // it cannot be read (a folder, a read error)
    sheettoolong,     // it is longer than longestsheet
};

// How a worksheet's text is encoded, and how its lines end.
enum sheetencoding { sheetutf8, sheetutf8mark, sheetutf16le, sheetutf16be };
enum sheetlineends { sheetlf, sheetcrlf, sheetcronly };

struct worksheet {
    int line[mostvalues];      // the line of each value given, in DES's order; 0 where none
    int bits[mostvalues][64];  // and its bits
    int values;                // values given
    int unread;                // lines that could not be read
    int blank;                 // names with no value after them (a sheet not filled in)
    int nproblems;             // problems kept: the first maxproblems unread lines
    static const int maxproblems = 40;
    sheetproblem problems[maxproblems];
    int encoding;     // a sheetencoding
    int lineends;     // a sheetlineends: CR alone when no line ends in LF and one in CR
    int fileproblem;  // a sheetfileproblem
    int longline;     // sheettoolong: the line where the limit was passed
};

// Read a worksheet's bytes, for the run r: a UTF-8 byte-order mark is skipped, UTF-16
// with its mark (as Windows Notepad saves it) decoded; lines end in LF, CR LF or CR.
void readsheetbytes(const unsigned char *bytes, long size, const desrecord *r, worksheet *w);

// Read the worksheet file `path` ("-": standard input) as bytes (binary mode, so a
// Ctrl-Z byte is a byte like any other) for the run r. Returns w->fileproblem.
int readworksheet(const char *path, const desrecord *r, worksheet *w);

#endif
