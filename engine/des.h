// The DES engine: bit vectors, the tables, the table files and the block transform
// (FIPS PUB 46-3).
//
// A bit vector is an array of int, one element per bit, each 0 or 1, element 0 the
// leftmost bit. The DES tables are read at run time from four plain-text table files.
// The engine keeps no state, and never prints, exits or reads a file by itself: every
// table and register belongs to the caller and is passed by pointer; a table file is
// read when a caller asks (tablesread, or a load flag of the standard's routines), and
// what is wrong with it is returned. The standard's routines (des, d_des, ks, cyfun,
// glopen) are thin wrappers over the same core: they read the files of the working
// directory when their load flags are set and hand a problem to glfail, which the
// program's console layer defines.
#ifndef DES_ENGINE_DES_H
#define DES_ENGINE_DES_H

#include <stdio.h>

// ---- Array types ----

// Vectors and one-dimensional tables of 32, 48, 56 and 64 bits.
typedef int gl32array[32];
typedef int gl48array[48];
typedef int gl56array[56];
typedef int gl64array[64];
// The eight S-boxes, indexed [column][row][box].
typedef int gl16_4_8array[16][4][8];
// A digit table: the 4-bit forms of 0 to 15, indexed [bit][value], bit 0 the most significant.
typedef int gl4_16array[4][16];

// ---- The tables (one set per program, test or thread) ----

// The tables DES computes with, as the four table files give them: 1-based positions for
// the permutations, S-box entries 0 to 15, the 4-bit forms of the S-box entries.
struct destables {
    gl64array ip;          // IP (desinp.dat)
    gl64array ipinverse;   // inverse IP (desinp.dat)
    gl56array pc1;         // PC-1 (ksinpu.dat)
    gl48array pc2;         // PC-2 (ksinpu.dat)
    gl48array expansion;   // E (cyfuni.dat)
    gl32array p;           // P (cyfuni.dat)
    gl16_4_8array sboxes;  // S1 to S8, [column][row][box] (cyfuni.dat)
    gl4_16array forms;     // the 4-bit form of each S-box entry, [bit][value] (cyfuni.dat)
};

// ---- Table files (tables.cpp; the reader in tablefile.cpp) ----

// What is wrong with a table file: it cannot be opened (or read), or it is damaged at
// an integer of it (counted from 1 in the file), which is entry `entry` of `table`.
enum glproblem { tablefine, tablecantopen, tabledamaged };
struct glerror {
    int kind;            // a glproblem
    const char *folder;  // the file's folder as the caller named it, or null: the
                         // working directory
    const char *file;    // the file's name: "hex.dat", "desinp.dat", ...
    int integer;         // tabledamaged: the integer's number in the file
    int entry;           // and its entry in the table
    const char *table;   // "IP", "PC-2", "S5", "the bit patterns", ...
    char why[80];        // "is missing", "is 65, not within 1 and 64", ...
};

// The message for a problem, at most glmessagesize bytes with its zero byte:
// "File NAME can't be opened" (no line break) or "File NAME is damaged: integer N
// (entry M of TABLE) WHY" and a line break; NAME is the bare name, or the folder and
// the name.
enum { glmessagesize = 4400 };
void glmessage(const glerror *err, char *text, int size);

// Read one table file of `folder` (null: the working directory, by bare name) into the
// caller's tables; 1, or 0 with the first problem in err.
// hex.dat: the 4-bit forms of 0 to 15, for typed hexadecimal digits.
int hexread(const char *folder, gl4_16array hexinbin, glerror *err);
// desinp.dat: IP, inverse IP.
int desread(const char *folder, gl64array ip, gl64array ipm, glerror *err);
// ksinpu.dat: PC-1, PC-2.
int ksread(const char *folder, gl56array ipc1, gl48array ipc2, glerror *err);
// cyfuni.dat: E, P, S1 to S8, the 4-bit forms of the S-box entries.
int cyread(const char *folder, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin,
           glerror *err);
// The three engine files of `folder` into t, in the order a transform reads them
// (desinp.dat, ksinpu.dat, cyfuni.dat); 1, or 0 at the first problem.
int tablesread(const char *folder, destables *t, glerror *err);

// ---- Permutations (permute.h) ----

#include "permute.h"

// ---- Key schedule (ks.cpp) ----

// The round keys K1 to K<rounds> (1 to 16) of key, kn[n - 1] being Kn: PC-1 into C and
// D, each round's left shifts, PC-2. When cd is not null it receives C0 D0 after PC-1
// in cd[0] and Cn Dn after round n's shifts in cd[n].
void roundkeys(const destables *t, const int *key, int rounds, int kn[16][48], int cd[17][56]);

// PC-1: select C and D (cd[0..27], cd[28..55]) from the key, dropping the parity bits.
void kspc1(const int *key, const gl56array ipc1, gl56array cd);
// The number of left shifts of C and D in round n (0 to 15): 1 or 2.
int ksshifts(int n);
// One round n (0 to 15) of the key schedule on the register glicd: PC-1 into it at
// round 0, its shifts, PC-2 into kn.
void ksround(const int *key, int n, int *kn, const gl56array ipc1, const gl48array ipc2,
             gl56array glicd);

// ---- Cipher function (cyfun.cpp) ----

// The steps of f, each alone, with the tables in place:
// E with the round key: the 48 bits E(R) + K mod 2 (with an all-zero key, E(R)).
void cyexpand(const int *ir, const int *k, const gl48array iet, int *ie);
// S-box b (0 for S1 to 7 for S8) on its 6 input bits ie6: the row (outer bits), the
// column (inner bits) and the entry's 4-bit pattern out4.
void cysbox(const int *ie6, int b, const gl16_4_8array is, const gl4_16array ibin, int *row,
            int *column, int *out4);
// P: permute the 32 S-box output bits.
void cyperm(const int *sout, const gl32array ipp, int *iout);
// f(R, K): E with the round key, S1 to S8, P.
void cyround(const int *ir, const int *k, int *iout, const gl48array iet, const gl32array ipp,
             const gl16_4_8array is, const gl4_16array ibin);

// ---- Block transform (transform.cpp) ----

// What one transform shows of its steps, in the order it makes them. Any member may be
// null; `context` is passed back.
struct desobserver {
    void *context;
    // Key schedule round n (0 to 15): C and D after its shifts (cd) and the round key kn.
    void (*keyround)(void *context, int n, const int *cd, const int *kn);
    // IP: the register L0 R0 (64 bits).
    void (*initial)(void *context, const int *lr);
    // Round i (0 to 15) with the round key kn: f = f(R, K), the new L (the old R, which
    // went into f) and the new R (the old L + f mod 2).
    void (*round)(void *context, int i, const int *kn, const int *f, const int *newl,
                  const int *newr);
    // The preoutput R L after the last round, exchanged, and the result after inverse IP.
    void (*final)(void *context, const int *preoutput, const int *result);
};

// The transform of `rounds` rounds (1 to 16; 16 is DES) with the tables t: IP, the
// rounds, the exchange of the halves, inverse IP. Encrypting (decrypt 0) uses the round
// keys K1 to K<rounds> in order, decrypting (decrypt 1) in reverse order. Shows each
// step to obs when it is not null.
void desrun(const destables *t, const int *inpt, const int *key, int *jotput, int decrypt,
            int rounds, const desobserver *obs);

// ---- The standard's routines (standard.cpp) ----

// A table file that cannot be used: the program's console layer prints the message of
// glmessage on standard output and ends the process with exit status 1.
void glfail(const glerror *err);

// Open a table file by bare name for reading; when it cannot be opened, glfail.
void glopen(FILE **infile, const char *filename);

// hexread of the working directory, or on a problem glfail.
void hexload(gl4_16array hexinbin);

// Make the round key of round n (0 to 15, called in order): PC-1 into C and D at
// round 0, rotate C and D left, PC-2 selects the 48-bit round key into kn.
// Reads ksinpu.dat (PC-1, PC-2) when *ksflg is set.
void ks(const int *key, int n, int *kn, int *ksflg, gl56array ipc1, gl48array ipc2,
        gl56array glicd);

// f(R, K): expand R with E, add the round key mod 2, substitute with S1..S8, permute with P.
// Reads cyfuni.dat (E, P, S-boxes, bit patterns) when *cyflg is set.
void cyfun(const int *ir, const int *k, int *iout, int *cyflg, gl48array iet, gl32array ipp,
           gl16_4_8array is, gl4_16array ibin);

// Encrypt the 64-bit block inpt under key into jotput: IP, sixteen rounds, exchange of
// the halves, inverse IP. Reads desinp.dat (IP, inverse IP) when *desflg is set, and
// the other two files when their flags are.
void des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
         int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
         gl32array ipp, gl16_4_8array is, gl4_16array ibin);

// Decrypt: the same transform with the sixteen round keys applied in reverse order.
void d_des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
           int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
           gl32array ipp, gl16_4_8array is, gl4_16array ibin);

#endif
