// What a caller of the engine holds, as a program's main routine does: one set of
// tables, the key register and the load flags, all set to read their files.
#ifndef DES_TESTS_ENGINESTATE_H
#define DES_TESTS_ENGINESTATE_H

#include <cstdint>

#include "des.h"

struct enginestate {
    gl64array ip, ipm;
    gl56array ipc1, glicd;
    gl48array ipc2, iet;
    gl32array ipp;
    gl16_4_8array is;
    gl4_16array ibin;
    int desflg = 1, ksflg = 1, cyflg = 1;

    // des or d_des on one block.
    void transform(decltype(des) *direction, const int *inpt, const int *key, int *jotput)
    {
        direction(inpt, key, jotput, &desflg, ip, ipm, &ksflg, ipc1, ipc2, glicd, &cyflg, iet, ipp,
                  is, ibin);
    }
};

// The 64 bits of v, most significant first.
inline void tobits(uint64_t v, int *bits)
{
    for (int j = 0; j < 64; j++)
        bits[j] = static_cast<int>((v >> (63 - j)) & 1);
}

#endif
