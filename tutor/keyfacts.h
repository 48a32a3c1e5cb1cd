// What a key is under the loaded tables, as facts the trace words: the parity of its
// bytes, the key bits no round key uses, whether it is weak or semi-weak, whether the
// tables are the standard's.
#ifndef DES_TUTOR_KEYFACTS_H
#define DES_TUTOR_KEYFACTS_H

#include "des.h"

struct keyfacts {
    int even[8], neven;           // the bytes (1 to 8) with even parity
    int unused[64], nunused;      // the key bits (1 to 64) no round key uses
    int parityunused;             // those are just the 8 parity bits, the last of each byte
    int deskey;                   // PC-1 and PC-2 are the standard's: the weak keys are DES's
    int inverts;                  // inverse IP undoes IP: encrypting twice can give the block back
    int kind;                     // a keykind (weakkeys.h): ordinary, weak, semi-weak, palindromic
    int partner[64];              // a semi-weak key's partner
    unsigned long long weak;      // the weak keys of these tables,
    unsigned long long semiweak;  // and the semi-weak ones
    char differing[200];          // the tables that differ from the standard's ("S3, P"), or ""
    int ndiffering;
};

// The facts of `key` (64 bits) under the tables e.
void findkeyfacts(const destables *e, const int *key, keyfacts *f);

// Whether two keys differ only in key bits that no round key of these facts' tables
// uses (and differ at all): their runs are the same.
int differunused(const keyfacts *f, const int *key, const int *other);

#endif
