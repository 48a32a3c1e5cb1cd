// Text for the reports: lists of numbers, text wrapped within 80 columns, text quoted
// safely.
#ifndef DES_COMMON_TEXT_H
#define DES_COMMON_TEXT_H

#include <stddef.h>
#include <stdio.h>

// A list of numbers as "1, 2 and 3", runs of three or more as "5 to 9", each number
// after `prefix` ("S" for "S1 to S8"), into text.
void listtext(const int *v, int n, const char *prefix, char *text, size_t size);

// Print `label`, then text wrapped at 80 columns at its blanks, the lines after the
// first indented by `hang` blanks; a line break at the end. A word longer than a line
// is cut where the line ends. Columns are characters of UTF-8.
void printwrapped(const char *label, int hang, const char *text);

// Text as a message shows it: bytes that are not printable ASCII as '?', and a text of
// more than 40 characters as its first 32 and "... (N characters)". out has room for 80.
void quote(const char *text, char *out);

// Text from outside (a folder's name, a file's line) made safe to print at a terminal:
// valid UTF-8 kept, every control byte (C0, DEL, the C1 controls) and every byte that is
// no UTF-8 as '?'; cut to fit size bytes with the zero byte.
void safetext(const char *text, char *out, size_t size);

// Write text as a JSON string, with its quotes: '"' and '\' escaped, control characters
// as \u00XX, valid UTF-8 as it is, a byte that is no UTF-8 as U+FFFD; so the output is
// valid JSON in valid UTF-8 whatever the text holds.
void jsonstring(FILE *out, const char *text);

// A number with a comma between groups of three digits: "16,777,216".
void grouped(unsigned long long n, char *text, size_t size);

// The exit status once the output is written: 0, or 1 with a message on standard error
// naming the program when standard output could not be written.
int outputstatus(const char *name);

#endif
