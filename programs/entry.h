// Typing a block or a key into its entry field.
#ifndef DES_PROGRAMS_ENTRY_H
#define DES_PROGRAMS_ENTRY_H

// Read one word from standard input into field, as scanf("%s") does, but never past
// `size` characters and the zero byte after them: leading white space is skipped, the
// typed characters replace the field from position 0 and a zero byte follows them.
// Characters beyond `size` are read and dropped, so they never become the next entry.
// *typed is the number of characters kept, *longer is 1 when some were dropped.
// At the end of input the field keeps what it held and *typed is 0.
void readword(char *field, int size, int *typed, int *longer);

// Print the notes about an entry: that only the first `size` characters were used,
// and, for a hexadecimal field, at which positions the typed characters are not
// hexadecimal digits.
void entrynotes(const char *field, int size, int typed, int longer, int hexadecimal);

#endif
