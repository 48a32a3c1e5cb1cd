// Reading a table file: decimal integers separated by white space, counted as they are
// read and checked against the limits the engine relies on before any of them is used
// as an index. Only the engine's loaders use this reader; what is wrong with a file is
// returned to them in a glerror, never printed.
#ifndef DES_ENGINE_TABLEFILE_H
#define DES_ENGINE_TABLEFILE_H

#include <stdio.h>

#include "des.h"

// A table file being read: the file is read in pieces into `buf`, each ended by
// a zero byte, and its integers are parsed there in place.
struct glfile {
    int fd;              // the open file (POSIX), or -1
    FILE *stream;        // the open file (Windows, binary mode), or null
    glerror *err;        // where the first problem is recorded
    const char *folder;  // its folder, or null: the working directory
    const char *name;    // the file's name, for messages
    int entry;           // integers read so far, before the table being read
    const char *table;   // the table being read, for messages, its entries and their range
    int *dest;
    int lo, hi;
    long taken;                   // bytes read from the file so far
    const unsigned char *at;      // the reading position in buf
    const unsigned char *end;     // the end of the piece in buf, where its zero byte stands
    unsigned char buf[2048 + 1];  // the piece and its zero byte
};

// The path of the file `name` of `folder` (null: name alone), with one separator
// between them, into path; as much as fits in size bytes with the zero byte. 1, or 0
// when it was cut.
int glpath(const char *folder, const char *name, char *path, size_t size);

// Open the table file `name` of `folder` (null: by bare name in the working directory)
// and read its first piece; 0 (with err filled in) when it cannot be opened or read.
int glbegin(glfile *f, const char *folder, const char *name, glerror *err);

// Read the next `count` integers of the file, entries 1 to count of the table named
// `table`, into dest; each must lie within lo and hi. 0 when an integer is missing, is
// not a decimal integer or lies outside lo..hi (err names the first such integer and
// its entry), or when the file cannot be read.
int gltable(glfile *f, const char *table, int count, int lo, int hi, int *dest);

// Read a bit-pattern section, the 4-bit forms of 0 to 15 most significant bit first,
// into a digit table: bit t of value v into bin[t][v]. 0 as gltable.
int glbits(glfile *f, gl4_16array bin);

// Close the file; anything after the integers read is ignored.
void glend(glfile *f);

#endif
