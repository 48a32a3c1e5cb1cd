// The tables as the integers of their files, for comparing them with the standard's.
#include <stdio.h>
#include <string.h>

#include "standard.h"
#include "tablelist.h"

const tableinfo tableinfos[tablecount] = {
    {"IP", "desinp.dat", 64, 8, 0},
    {"inverse IP", "desinp.dat", 64, 8, 0},
    {"PC-1", "ksinpu.dat", 56, 7, 0},
    {"PC-2", "ksinpu.dat", 48, 6, 0},
    {"E", "cyfuni.dat", 48, 6, 0},
    {"P", "cyfuni.dat", 32, 4, 0},
    {"S1", "cyfuni.dat", 64, 16, 1},
    {"S2", "cyfuni.dat", 64, 16, 1},
    {"S3", "cyfuni.dat", 64, 16, 1},
    {"S4", "cyfuni.dat", 64, 16, 1},
    {"S5", "cyfuni.dat", 64, 16, 1},
    {"S6", "cyfuni.dat", 64, 16, 1},
    {"S7", "cyfuni.dat", 64, 16, 1},
    {"S8", "cyfuni.dat", 64, 16, 1},
    {"4-bit forms in cyfuni.dat", "cyfuni.dat", 64, 4, 1},
    {"4-bit forms in hex.dat", "hex.dat", 64, 4, 1},
};

// A digit table as its file holds it: value by value, each most significant bit first.
static void bitforms(const gl4_16array bin, int *values)
{
    for (int v = 0; v < 16; v++)
        for (int t = 0; t < 4; t++)
            values[4 * v + t] = bin[t][v];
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
        bitforms(e->forms, values);
        return;
    case tablehex:
        bitforms(hexinbin, values);
        return;
    default:
        // An S-box, row by row: entry (row r, column c) of box b is is[c][r][b].
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 16; c++)
                values[16 * r + c] = e->sboxes[c][r][t - tables1];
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

int tabledifferences(const destables *e, const gl4_16array hexinbin, int t)
{
    int mine[64], theirs[64], n = 0;
    tableentries(e, hexinbin, t, mine);
    standardentries(t, theirs);
    for (int i = 0; i < tableinfos[t].size; i++)
        n += mine[i] != theirs[i];
    return n;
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
