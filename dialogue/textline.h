// Lines of text from a stream.
#ifndef DES_DIALOGUE_TEXTLINE_H
#define DES_DIALOGUE_TEXTLINE_H

#include <stdio.h>

// The most a line may hold: reading stops there, and the rest is the next line.
const long longestline = 1L << 20;

// Read one line from `in` into line (size bytes with the zero byte), without its line
// break; characters that do not fit are read and dropped. *length is the line's length
// as read, at most longestline. A zero byte in the line is kept as '\x01', which is no
// digit. Returns the number of characters kept, or -1 at the end of input with nothing
// read. Ctrl-C caught by catchinterrupt ends the line where it is, as the end of input.
int readline(FILE *in, char *line, int size, long *length);

#endif
