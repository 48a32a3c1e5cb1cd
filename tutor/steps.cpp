// The steps of DES as plans, carried out.
#include <string.h>

#include "standard.h"
#include "steps.h"

void planselect(stepplan *p, int table, const int *entries, int count, const int *input,
                int inputsize, int keep)
{
    p->operation = stepselect;
    p->table = table;
    memcpy(p->entries, entries, count * sizeof(int));
    p->count = count;
    memcpy(p->input, input, inputsize * sizeof(int));
    p->inputsize = inputsize;
    p->keep = keep;
}

void plansbox(stepplan *p, int b, const int *input)
{
    p->operation = stepsbox;
    p->box = b;
    memcpy(p->input, input, 6 * sizeof(int));
    p->inputsize = 6;
    // The row from the outer bits, the column from the inner ones, as the standard says.
    p->rowbits[0] = 0;
    p->rowbits[1] = 5;
    for (int t = 0; t < 4; t++)
        p->columnbits[t] = t + 1;
}

// The entry an S-box lookup finds, 0 to 15.
static int sboxlookup(const destables *e, const stepplan *p)
{
    const int *in = p->input;
    int row = 2 * in[p->rowbits[0]] + in[p->rowbits[1]];
    int column = 0;
    for (int t = 0; t < 4; t++)
        column = 2 * column + in[p->columnbits[t]];
    if (column + p->columnoffset >= 0 && column + p->columnoffset < 16)
        column += p->columnoffset;
    if (p->transposed && column < 4) {
        int other = row;
        row = column;
        column = other;
    }
    return p->standardbox ? standards[p->box][16 * row + column] : e->sboxes[column][row][p->box];
}

void carryout(const destables *e, const desrecord *run, const stepplan *p, int size, int *out)
{
    int whole[64];
    switch (p->operation) {
    case stepselect:
        for (int j = 0; j < p->count; j++)
            whole[j] = p->input[p->entries[j] - 1];
        if (p->swapout) {
            // The halves of the selection exchanged: rotated by half its length.
            int half = p->count / 2, copy[64];
            memcpy(copy, whole, p->count * sizeof(int));
            for (int j = 0; j < p->count; j++)
                whole[j] = copy[(j + half) % p->count];
        }
        memcpy(out, whole + p->keep, size * sizeof(int));
        break;
    case steprotate: {
        const int n = p->inputsize, shifts = ((p->shifts % n) + n) % n;
        for (int j = 0; j < n; j++)
            out[j] = p->input[(j + shifts) % n];
        break;
    }
    case stepxor: {
        const int *other = p->key > 0 ? run->k[(p->key - 1) & 15] : p->other;
        for (int j = 0; j < size; j++)
            out[j] = p->input[j] ^ other[j];
        break;
    }
    case stepsbox: {
        int entry = sboxlookup(e, p);
        for (int t = 0; t < 4; t++)
            out[t] = e->forms[t][entry];
        break;
    }
    default:
        memcpy(out, p->input, size * sizeof(int));
        break;
    }
}
