// The facts of a key under the loaded tables.
#include <string.h>

#include "keyfacts.h"
#include "standard.h"
#include "structure.h"
#include "tablelist.h"
#include "weakkeys.h"

void findkeyfacts(const destables *e, const int *key, keyfacts *f)
{
    memset(f, 0, sizeof *f);
    int src[16][48];
    static weakkeys w;
    roundkeysources(e, src);
    findweakkeys(src, &w);
    f->kind = classifykey(src, key, f->partner);
    f->weak = w.weak;
    f->semiweak = 2 * w.pairs;
    int first, nwrong;
    f->inverts = ipinverts(e->ip, e->ipinverse, &first, &nwrong);
    f->deskey = memcmp(e->pc1, standardpc1, sizeof e->pc1) == 0 &&
                memcmp(e->pc2, standardpc2, sizeof e->pc2) == 0;
    for (int i = 0; i < 8; i++) {
        int ones = 0;
        for (int j = 0; j < 8; j++)
            ones += key[8 * i + j];
        if (ones % 2 == 0)
            f->even[f->neven++] = i + 1;
    }
    f->parityunused = 1;
    for (int b = 0; b < 64; b++)
        if (!w.used[b]) {
            f->unused[f->nunused++] = b + 1;
            f->parityunused = f->parityunused && (b + 1) % 8 == 0;
        }
    f->parityunused = f->parityunused && f->nunused == 8;
    f->ndiffering = differingtables(e, f->differing, sizeof f->differing);
}

int differunused(const keyfacts *f, const int *key, const int *other)
{
    int differ = 0;
    for (int b = 0; b < 64; b++) {
        if ((key[b] & 1) == (other[b] & 1))
            continue;
        int unused = 0;
        for (int i = 0; i < f->nunused; i++)
            unused = unused || f->unused[i] == b + 1;
        if (!unused)
            return 0;
        differ = 1;
    }
    return differ;
}
