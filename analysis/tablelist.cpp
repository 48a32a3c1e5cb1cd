// The tables as the integers of their files, for comparing them with the standard's.
#include <stdio.h>
#include <string.h>

#include "standard.h"
#include "tablelist.h"

const tableinfo tableinfos[tablecount] = {
    {"IP", "desinp.dat", 64, 8, 1, 1},
    {"inverse IP", "desinp.dat", 64, 8, 1, 1},
    {"PC-1", "ksinpu.dat", 56, 7, 1, 1},
    {"PC-2", "ksinpu.dat", 48, 6, 1, 1},
    {"E", "cyfuni.dat", 48, 6, 1, 1},
    {"P", "cyfuni.dat", 32, 4, 1, 1},
    {"S1", "cyfuni.dat", 64, 16, 0, 0},
    {"S2", "cyfuni.dat", 64, 16, 0, 0},
    {"S3", "cyfuni.dat", 64, 16, 0, 0},
    {"S4", "cyfuni.dat", 64, 16, 0, 0},
    {"S5", "cyfuni.dat", 64, 16, 0, 0},
    {"S6", "cyfuni.dat", 64, 16, 0, 0},
    {"S7", "cyfuni.dat", 64, 16, 0, 0},
    {"S8", "cyfuni.dat", 64, 16, 0, 0},
    {"4-bit forms in cyfuni.dat", "cyfuni.dat", 64, 4, 0, 1},
    {"4-bit forms in hex.dat", "hex.dat", 64, 4, 0, 1},
};

void sboxentries(const gl16_4_8array is, int b, int *entries)
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 16; c++)
            entries[16 * r + c] = is[c][r][b];
}

void setsboxentries(gl16_4_8array is, int b, const int *entries)
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 16; c++)
            is[c][r][b] = entries[16 * r + c];
}

void formbits(const gl4_16array bin, int *bits)
{
    for (int v = 0; v < 16; v++)
        for (int t = 0; t < 4; t++)
            bits[4 * v + t] = bin[t][v];
}

void setformbits(gl4_16array bin, const int *bits)
{
    for (int v = 0; v < 16; v++)
        for (int t = 0; t < 4; t++)
            bin[t][v] = bits[4 * v + t];
}

void tableentries(const destables *e, const gl4_16array hexinbin, int t, int *values)
{
    const int *from = nullptr;
    switch (t) {
    case tableip:
        from = e->ip;
        break;
    case tableipm:
        from = e->ipinverse;
        break;
    case tablepc1:
        from = e->pc1;
        break;
    case tablepc2:
        from = e->pc2;
        break;
    case tablee:
        from = e->expansion;
        break;
    case tablep:
        from = e->p;
        break;
    case tablebits:
        formbits(e->forms, values);
        return;
    case tablehex:
        formbits(hexinbin, values);
        return;
    default:
        sboxentries(e->sboxes, t - tables1, values);
        return;
    }
    memcpy(values, from, static_cast<size_t>(tableinfos[t].size) * sizeof(int));
}

void standardentries(int t, int *values)
{
    const int *from = nullptr;
    switch (t) {
    case tableip:
        from = standardip;
        break;
    case tableipm:
        from = standardipm;
        break;
    case tablepc1:
        from = standardpc1;
        break;
    case tablepc2:
        from = standardpc2;
        break;
    case tablee:
        from = standarde;
        break;
    case tablep:
        from = standardp;
        break;
    case tablebits:
    case tablehex:
        from = standardbits;
        break;
    default:
        from = standards[t - tables1];
        break;
    }
    memcpy(values, from, static_cast<size_t>(tableinfos[t].size) * sizeof(int));
}

int tablecompare(const destables *e, const gl4_16array hexinbin, int t, entrydifference *d)
{
    const tableinfo *info = &tableinfos[t];
    int mine[64], theirs[64], n = 0;
    tableentries(e, hexinbin, t, mine);
    standardentries(t, theirs);
    for (int i = 0; i < info->size; i++) {
        if (mine[i] == theirs[i])
            continue;
        if (d != nullptr)
            d[n] = {i + 1, i / info->columns + info->firstrow,
                    i % info->columns + info->firstcolumn, theirs[i], mine[i]};
        n++;
    }
    return n;
}

int tabledifferences(const destables *e, const gl4_16array hexinbin, int t)
{
    return tablecompare(e, hexinbin, t, nullptr);
}

int differingtables(const destables *e, char *text, int size)
{
    int n = 0, used = 0;
    text[0] = 0;
    for (int t = 0; t < tablehex; t++)
        if (tabledifferences(e, nullptr, t) > 0) {
            int w = snprintf(text + used, static_cast<size_t>(size - used), "%s%s",
                             n > 0 ? ", " : "", tableinfos[t].name);
            if (w > 0 && used + w < size)
                used += w;
            n++;
        }
    return n;
}
