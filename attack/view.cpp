// The attacker's view of the loaded tables.
#include "view.h"

#include "blocks.h"
#include "sboxes.h"
#include "structure.h"
#include "weakkeys.h"

int viewmake(const destables *e, cipherview *v)
{
    v->tables = *e;
    v->problem = attackmade;
    sboxvalues(e->sboxes, e->forms, v->sbox);
    for (int b = 0; b < 8; b++) {
        sboxddt(v->sbox[b], v->ddt[b]);
        sboxlat(v->sbox[b], v->lat[b]);
        v->affine[b] = sboxaffine(v->sbox[b]);
    }
    for (int p = 0; p < 48; p++)
        v->ebit[p] = e->expansion[p] - 1;
    for (int b = 0; b < 8; b++)
        for (int a = 0; a < 64; a++) {
            uint32_t m = 0;
            for (int t = 0; t < 6; t++)
                if ((a >> (5 - t)) & 1)
                    m ^= 1u << (31 - v->ebit[6 * b + t]);
            v->emask[b][a] = m;
        }
    // f bit j is S-box output bit ipp[j] - 1.
    for (int b = 0; b < 8; b++)
        for (int y = 0; y < 16; y++) {
            uint32_t f = 0;
            for (int j = 0; j < 32; j++) {
                int t = e->p[j] - 1;
                if (t / 4 == b && ((y >> (3 - t % 4)) & 1))
                    f |= 1u << (31 - j);
            }
            v->pout[b][y] = f;
        }
    // The key bit behind each round-key bit.
    roundkeysources(e, v->keybit);
    int pinverse[32];
    if (!permutationinverse(e->ip, 64, v->ipinverse))
        v->problem = ipnotpermutation;
    else if (!permutationinverse(e->ipinverse, 64, v->ipminverse))
        v->problem = ipinversenotpermutation;
    else if (!permutationinverse(e->p, 32, pinverse))
        v->problem = pnotpermutation;
    if (v->problem != attackmade)
        return 0;
    for (int t = 0; t < 32; t++)
        v->pfrom[t] = pinverse[t] - 1;
    return 1;
}

int ebox(const cipherview *v, uint32_t r, int b)
{
    int x = 0;
    for (int t = 0; t < 6; t++)
        x = x << 1 | halfbit(r, v->ebit[6 * b + t]);
    return x;
}

int sboxpart(const cipherview *v, uint32_t f, int b)
{
    int y = 0;
    for (int s = 0; s < 4; s++)
        y = y << 1 | halfbit(f, v->pfrom[4 * b + s]);
    return y;
}

int sboxestouched(const cipherview *v, uint32_t f)
{
    int boxes = 0;
    for (int b = 0; b < 8; b++)
        if (sboxpart(v, f, b) != 0)
            boxes |= 1 << b;
    return boxes;
}

uint64_t plaintextof(const cipherview *v, uint32_t l, uint32_t r)
{
    int lr[64], plain[64];
    unpackbits(static_cast<uint64_t>(l) << 32 | r, 64, lr);
    permute(lr, v->ipinverse, 64, plain);
    return packbits(plain, 64);
}

void registerof(const cipherview *v, uint64_t plain, uint32_t *l, uint32_t *r)
{
    int p[64], lr[64];
    unpackbits(plain, 64, p);
    permute(p, v->tables.ip, 64, lr);
    uint64_t w = packbits(lr, 64);
    *l = static_cast<uint32_t>(w >> 32);
    *r = static_cast<uint32_t>(w);
}

void lastroundof(const cipherview *v, uint64_t cipher, uint32_t *l, uint32_t *r)
{
    int c[64], preoutput[64];
    unpackbits(cipher, 64, c);
    permute(c, v->ipminverse, 64, preoutput);
    uint64_t w = packbits(preoutput, 64);  // R L
    *r = static_cast<uint32_t>(w >> 32);
    *l = static_cast<uint32_t>(w);
}

uint64_t keybitsused(const cipherview *v, int rounds)
{
    uint64_t used = 0;
    for (int n = 0; n < rounds; n++)
        for (int j = 0; j < 48; j++)
            used |= uint64_t{1} << (63 - v->keybit[n][j]);
    return used;
}

void keyschedule(const cipherview *v, uint64_t key, int kn[16][48])
{
    int k[64];
    unpackbits(key, 64, k);
    roundkeys(&v->tables, k, 16, kn, nullptr);
}

void expandbytes(const cipherview *v, uint64_t table[4][256])
{
    for (int place = 0; place < 4; place++)
        for (int byte = 0; byte < 256; byte++) {
            uint64_t e = 0;
            for (int p = 0; p < 48; p++) {
                int bit = v->ebit[p];
                if (bit / 8 == place && ((byte >> (7 - bit % 8)) & 1))
                    e |= uint64_t{1} << (47 - p);
            }
            table[place][byte] = e;
        }
}
