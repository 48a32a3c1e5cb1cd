// A teacher's class: an exercise of its own for each student (a block and a key made
// from a seed and the student's name), and the worksheets of a folder graded, one file
// per student.
#ifndef DES_TUTOR_GRADE_H
#define DES_TUTOR_GRADE_H

#include "check.h"

// The block and key (64 bits each) of the exercise of the student `name` under `seed`:
// SplitMix64's stream of the seed numbered by a hash of the name; the key with odd
// parity in every byte, as a DES key has it.
void exercise(unsigned long long seed, const char *name, int *block, int *key);

// The student a worksheet's file stands for: its name without the last extension
// ("alice.txt" is alice), into name.
void studentname(const char *file, char *name, int size);

// One student's worksheet graded.
struct graderow {
    char file[256];     // the file's name in the folder
    char student[256];  // the student: the name without its extension
    int block[64], key[64];
    int fileproblem;  // a sheetfileproblem: sheetfine when it was read
    int values, right, wrong, unread;
    valueid first;       // the first wrong value (when wrong > 0),
    char firstname[16];  // its name,
    int line;            // its line,
    int found;           // whether a usual mistake gives it,
    mistake m;           // which,
    char phrase[80];     // and what it is called
};

// A class graded: a row per worksheet, in the order of the files' names.
struct gradeclass {
    static const int most = 400;  // the most worksheets graded
    int count;
    int more;  // files left out beyond `most`
    graderow rows[most];
};

// Grade every file of `folder` (not those whose names begin with '.', nor folders)
// against its student's exercise under `seed`, decrypting or not, with `rounds`
// rounds and the tables e. 0 when the folder cannot be read (errno set).
int gradefolder(const char *folder, unsigned long long seed, const destables *e, int decrypt,
                int rounds, gradeclass *c);

// Grade one worksheet file against the run r.
void gradeworksheet(const char *path, const destables *e, const desrecord *r, graderow *row);

#endif
