// The four table files and what each holds, in file order, with the range each entry
// must lie in before the engine indexes with it.
#include "tablefile.h"

int hexread(const char *folder, gl4_16array hexinbin, glerror *err)
{
    glfile f;
    if (!glbegin(&f, folder, "hex.dat", err))
        return 0;
    int ok = glbits(&f, hexinbin);
    glend(&f);
    return ok;
}

int desread(const char *folder, gl64array ip, gl64array ipm, glerror *err)
{
    glfile f;
    if (!glbegin(&f, folder, "desinp.dat", err))
        return 0;
    int ok = gltable(&f, "IP", 64, 1, 64, ip) && gltable(&f, "inverse IP", 64, 1, 64, ipm);
    glend(&f);
    return ok;
}

int ksread(const char *folder, gl56array ipc1, gl48array ipc2, glerror *err)
{
    glfile f;
    if (!glbegin(&f, folder, "ksinpu.dat", err))
        return 0;
    int ok = gltable(&f, "PC-1", 56, 1, 64, ipc1) && gltable(&f, "PC-2", 48, 1, 56, ipc2);
    glend(&f);
    return ok;
}

int cyread(const char *folder, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin,
           glerror *err)
{
    static const char *const sboxname[8] = {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
    glfile f;
    if (!glbegin(&f, folder, "cyfuni.dat", err))
        return 0;
    int ok = gltable(&f, "E", 48, 1, 32, iet) && gltable(&f, "P", 32, 1, 32, ipp);
    // S1 to S8, each 4 rows of 16 columns, entry (box b, row r, column c) into is[c][r][b].
    for (int b = 0; ok && b < 8; b++) {
        int box[64];
        ok = gltable(&f, sboxname[b], 64, 0, 15, box);
        for (int r = 0; ok && r < 4; r++)
            for (int c = 0; c < 16; c++)
                is[c][r][b] = box[16 * r + c];
    }
    ok = ok && glbits(&f, ibin);
    glend(&f);
    return ok;
}

int tablesread(const char *folder, destables *t, glerror *err)
{
    return desread(folder, t->ip, t->ipinverse, err) && ksread(folder, t->pc1, t->pc2, err) &&
           cyread(folder, t->expansion, t->p, t->sboxes, t->forms, err);
}

void glmessage(const glerror *err, char *text, int size)
{
    char path[4096];
    glpath(err->folder, err->file, path, sizeof path);
    if (err->kind == tablecantopen)
        snprintf(text, static_cast<size_t>(size), "File %s can't be opened", path);
    else
        snprintf(text, static_cast<size_t>(size),
                 "File %s is damaged: integer %d (entry %d of %s) %s\n", path, err->integer,
                 err->entry, err->table, err->why);
}
