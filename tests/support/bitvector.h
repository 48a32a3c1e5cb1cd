// 64-bit numbers as the engine's bit vectors, and the standard's two directions called
// on one caller's tables, register and load flags.
#ifndef DES_TESTS_BITVECTOR_H
#define DES_TESTS_BITVECTOR_H

#include <cstdint>

#include "des.h"

// The 64 bits of v, most significant first.
inline void tobits(uint64_t v, int *bits)
{
    for (int j = 0; j < 64; j++)
        bits[j] = static_cast<int>((v >> (63 - j)) & 1);
}

// What a program's main routine holds for the standard's routines: the tables, the key
// schedule's register and the load flags, set to read the files at the first transform.
struct standardstate {
    destables t;
    gl56array glicd;
    int desflg = 1, ksflg = 1, cyflg = 1;
};

// des or d_des on one block, with the tables, register and flags of s.
inline void transform(standardstate *s, decltype(des) *direction, const int *inpt, const int *key,
                      int *jotput)
{
    destables *t = &s->t;
    direction(inpt, key, jotput, &s->desflg, t->ip, t->ipinverse, &s->ksflg, t->pc1, t->pc2,
              s->glicd, &s->cyflg, t->expansion, t->p, t->sboxes, t->forms);
}

#endif
