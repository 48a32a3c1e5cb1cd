// The parts of the cipher function f that the rounds use directly.
#ifndef DES_ENGINE_CIPHERFUNCTION_H
#define DES_ENGINE_CIPHERFUNCTION_H

#include "des.h"

// Read cyfuni.dat (E, P, the S-boxes, the bit patterns) into the tables when *cyflg is
// set, clearing it.
void cytables(int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin);

// E, the round key added modulo 2, and S1..S8: the 32 S-box output bits before P.
// ir and k hold bits (0 or 1); other values give a wrong result, never an index
// outside the tables.
void cysbox(const int *ir, const int *k, int *itmp, const gl48array iet, gl16_4_8array is,
            gl4_16array ibin);

#endif
