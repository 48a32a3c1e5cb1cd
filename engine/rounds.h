// The one round loop of the engine, on tables passed one by one: what desrun and the
// standard's des and d_des all run.
#ifndef DES_ENGINE_ROUNDS_H
#define DES_ENGINE_ROUNDS_H

#include "des.h"

// The transform of `rounds` rounds (1 to 16): the round keys made in increasing order on
// the register glicd, IP, the rounds (decrypt: the round keys in reverse order), the
// exchange of the halves, inverse IP; each step shown to obs when it is not null.
void desrounds(const int *inpt, const int *key, int *jotput, int decrypt, int rounds,
               const gl64array ip, const gl64array ipm, const gl56array ipc1, const gl48array ipc2,
               gl56array glicd, const gl48array iet, const gl32array ipp, const gl16_4_8array is,
               const gl4_16array ibin, const desobserver *obs);

#endif
