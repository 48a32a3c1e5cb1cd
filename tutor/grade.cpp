// Exercises for a class, and its worksheets graded.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "bits.h"
#include "grade.h"
#include "random.h"

void exercise(unsigned long long seed, const char *name, int *block, int *key)
{
    // FNV-1a over the name's bytes numbers the student's stream of the seed.
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char *p = name; *p != 0; p++)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 0x100000001B3ULL;
    splitmix stream = splitmixstream(seed, hash);
    unpackbits(splitmixnext(&stream), 64, block);
    unpackbits(splitmixnext(&stream), 64, key);
    for (int byte = 0; byte < 8; byte++) {
        int ones = 0;
        for (int j = 0; j < 7; j++)
            ones += key[8 * byte + j];
        key[8 * byte + 7] = 1 - ones % 2;
    }
}

void studentname(const char *file, char *name, int size)
{
    snprintf(name, size, "%s", file);
    char *dot = strrchr(name, '.');
    if (dot != nullptr && dot != name)
        *dot = 0;
}

void gradeworksheet(const char *path, const destables *e, const desrecord *r, graderow *row)
{
    static worksheet w;
    static checkresult c;
    row->fileproblem = readworksheet(path, r, &w);
    row->values = row->right = row->wrong = row->found = row->line = 0;
    row->firstname[0] = row->phrase[0] = 0;
    row->unread = w.unread;
    if (row->fileproblem != sheetfine)
        return;
    checksheet(e, r, &w, &c);
    row->values = c.count;
    row->right = c.right;
    row->wrong = c.wrong;
    if (c.firstwrong >= 0) {
        const valuejudgement *j = &c.values[c.firstwrong];
        row->first = j->v;
        valuename(r, j->v, row->firstname, sizeof row->firstname);
        row->line = j->line;
        row->found = j->found;
        row->m = j->m;
        if (j->found)
            mistakephrase(e, r, &j->m, row->phrase, sizeof row->phrase);
    }
}

// The order of the rows: by the files' names, byte by byte.
static int byfile(const void *a, const void *b)
{
    return strcmp(static_cast<const graderow *>(a)->file, static_cast<const graderow *>(b)->file);
}

int gradefolder(const char *folder, unsigned long long seed, const destables *e, int decrypt,
                int rounds, gradeclass *c)
{
    c->count = c->more = 0;
    DIR *dir = opendir(folder);
    if (dir == nullptr)
        return 0;
    for (const dirent *entry; (entry = readdir(dir)) != nullptr;) {
        char path[4096 + 256];
        if (entry->d_name[0] == '.' || strlen(entry->d_name) >= sizeof c->rows[0].file)
            continue;
        snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
        struct stat s;
        if (stat(path, &s) == 0 && S_ISDIR(s.st_mode))
            continue;
        if (c->count >= gradeclass::most) {
            c->more++;
            continue;
        }
        snprintf(c->rows[c->count++].file, sizeof c->rows[0].file, "%s", entry->d_name);
    }
    closedir(dir);
    qsort(c->rows, static_cast<size_t>(c->count), sizeof c->rows[0], byfile);
    for (int i = 0; i < c->count; i++) {
        graderow *row = &c->rows[i];
        studentname(row->file, row->student, sizeof row->student);
        exercise(seed, row->student, row->block, row->key);
        static desrecord r;
        desrecordrun(e, row->block, row->key, decrypt, rounds, &r);
        char path[4096 + 256];
        snprintf(path, sizeof path, "%s/%s", folder, row->file);
        gradeworksheet(path, e, &r, row);
    }
    return 1;
}
