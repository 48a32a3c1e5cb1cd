// The record of a run, filled by one observer of the transform. The transform hands
// over C and D, the round keys, the halves and f; the parts of f it does not hand over
// (E, the key mixing, the S-box lookups) are made by the engine's own step routines on
// that round's R and K, the routines f is made of.
#include <string.h>

#include "record.h"

// What the observer needs besides the record: the tables, in place once a step is shown.
struct recorder {
    desrecord *rec;
    const destables *t;
};

// Key schedule round n: C0 D0 with the first, then Cn+1 Dn+1 and Kn+1.
static void recordkeyround(void *context, int n, const int *cd, const int *kn)
{
    const recorder *t = static_cast<const recorder *>(context);
    if (n == 0)
        kspc1(t->rec->key, t->t->pc1, t->rec->cd[0]);
    memcpy(t->rec->cd[n + 1], cd, sizeof(gl56array));
    memcpy(t->rec->k[n], kn, sizeof(gl48array));
}

// IP: L0 R0.
static void recordinitial(void *context, const int *lr)
{
    memcpy(static_cast<const recorder *>(context)->rec->lr[0], lr, sizeof(gl64array));
}

// Round i: f step by step on the old R (the new L) and the round key, and the new halves.
static void recordround(void *context, int i, const int *kn, const int *f, const int *newl,
                        const int *newr)
{
    const recorder *t = static_cast<const recorder *>(context);
    desrecord *rec = t->rec;
    desround *d = &rec->round[i];
    static const int zero[48] = {};
    d->key = rec->decrypt ? rec->rounds - i : i + 1;
    cyexpand(newl, zero, t->t->expansion, d->e);
    cyexpand(newl, kn, t->t->expansion, d->ek);
    for (int b = 0; b < 8; b++) {
        cysbox(d->ek + 6 * b, b, t->t->sboxes, t->t->forms, &d->row[b], &d->column[b],
               d->s + 4 * b);
        d->entry[b] = t->t->sboxes[d->column[b]][d->row[b]][b];
    }
    memcpy(d->f, f, sizeof(gl32array));
    memcpy(rec->lr[i + 1], newl, 32 * sizeof(int));
    memcpy(rec->lr[i + 1] + 32, newr, 32 * sizeof(int));
}

// The preoutput and the result.
static void recordfinal(void *context, const int *preoutput, const int *result)
{
    desrecord *rec = static_cast<const recorder *>(context)->rec;
    memcpy(rec->preoutput, preoutput, sizeof(gl64array));
    memcpy(rec->result, result, sizeof(gl64array));
}

void desrecordrun(const destables *tables, const int *inpt, const int *key, int decrypt, int rounds,
                  desrecord *rec)
{
    memset(rec, 0, sizeof *rec);
    rec->decrypt = decrypt != 0;
    rec->rounds = rounds < 1 ? 1 : rounds > 16 ? 16 : rounds;
    memcpy(rec->block, inpt, sizeof(gl64array));
    memcpy(rec->key, key, sizeof(gl64array));
    recorder t = {rec, tables};
    desobserver obs = {&t, recordkeyround, recordinitial, recordround, recordfinal};
    gl64array jotput;
    desrun(tables, inpt, key, jotput, rec->decrypt, rec->rounds, &obs);
}
