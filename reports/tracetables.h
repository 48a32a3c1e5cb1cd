// The tables as destrace shows them: in the standard's layout (E as 8 rows of 6, PC-1
// as 8 rows of 7, PC-2 8 of 6, P 8 of 4, IP and inverse IP 8 of 8, each S-box 4 rows of
// 16), for the quiz and for a sheet of the tables an exercise uses; and the line that
// says which tables a report was made with.
#ifndef DES_REPORTS_TRACETABLES_H
#define DES_REPORTS_TRACETABLES_H

#include "des.h"

// Print rows `first` to `last` - 1 of the laid-out table `table` (a tableid) as e holds
// it, indented by two blanks; with `marks`, a '*' after each entry that differs from the
// standard's.
void printlaidout(const destables *e, int table, int first, int last, int marks);

// Print S-box b (0 to 7) with its column numbers over it and its row numbers beside it.
void printsbox(const destables *e, int b, int marks);

// A path (or a name) as a report shows it: safe to print, and when longer than `most`
// characters, "..." and its end, so that it fits.
void shortpath(const char *path, int most, char *shown, int size);

// Which tables a report was made with, into text: "the standard's." or "FOLDER, differ
// in S3, P." (folder: their folder, made safe to print).
void tablestext(const char *folder, const destables *e, char *text, int size);

// Print "Tables: " and that text, wrapped within 80 columns.
void printtablesline(const char *folder, const destables *e);

// Print every table of e in the standard's layout under the tables line, the entries
// that differ from the standard's marked: a sheet of the tables for an exercise.
void printtablesheet(const char *folder, const destables *e);

#endif
