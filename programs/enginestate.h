// What a caller of the engine holds, as a program's main routine does: one set of
// tables, the key register and the load flags, all set to read their files at the
// first transform.
#ifndef DES_PROGRAMS_ENGINESTATE_H
#define DES_PROGRAMS_ENGINESTATE_H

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

    // The same, showing each step to obs.
    void steps(int decrypt, const int *inpt, const int *key, int *jotput, const desobserver *obs)
    {
        dessteps(inpt, key, jotput, decrypt, &desflg, ip, ipm, &ksflg, ipc1, ipc2, glicd, &cyflg,
                 iet, ipp, is, ibin, obs);
    }
};

#endif
