// The standard's routines as the four block programs call them: the tables passed one
// by one, each routine reading its table file of the working directory when its load
// flag is set and clearing the flag, a file that cannot be used handed to glfail.
#include "rounds.h"

void glopen(FILE **infile, const char *filename)
{
    *infile = fopen(filename, "r");
    if (*infile == nullptr) {
        glerror err = {};
        err.kind = tablecantopen;
        err.file = filename;
        err.table = "";
        glfail(&err);
    }
}

void hexload(gl4_16array hexinbin)
{
    glerror err;
    if (!hexread(nullptr, hexinbin, &err))
        glfail(&err);
}

// desinp.dat into IP and inverse IP when *desflg asks, cleared first.
static void desload(int *desflg, gl64array ip, gl64array ipm)
{
    if (*desflg) {
        *desflg = 0;
        glerror err;
        if (!desread(nullptr, ip, ipm, &err))
            glfail(&err);
    }
}

// ksinpu.dat into PC-1 and PC-2 when *ksflg asks, cleared first.
static void ksload(int *ksflg, gl56array ipc1, gl48array ipc2)
{
    if (*ksflg) {
        *ksflg = 0;
        glerror err;
        if (!ksread(nullptr, ipc1, ipc2, &err))
            glfail(&err);
    }
}

// cyfuni.dat into E, P, the S-boxes and their 4-bit forms when *cyflg asks, cleared first.
static void cyload(int *cyflg, gl48array iet, gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    if (*cyflg) {
        *cyflg = 0;
        glerror err;
        if (!cyread(nullptr, iet, ipp, is, ibin, &err))
            glfail(&err);
    }
}

// The round key of round n, ksinpu.dat read first if *ksflg asks.
void ks(const int *key, int n, int *kn, int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd)
{
    ksload(ksflg, ipc1, ipc2);
    ksround(key, n, kn, ipc1, ipc2, glicd);
}

// f(R, K), cyfuni.dat read first if *cyflg asks.
void cyfun(const int *ir, const int *k, int *iout, int *cyflg, gl48array iet, gl32array ipp,
           gl16_4_8array is, gl4_16array ibin)
{
    cyload(cyflg, iet, ipp, is, ibin);
    cyround(ir, k, iout, iet, ipp, is, ibin);
}

// The transform of sixteen rounds with the files read as the flags ask, in the order
// the transform needs them: desinp.dat, ksinpu.dat (for the first round key),
// cyfuni.dat (for the first round).
static void standardtransform(const int *inpt, const int *key, int *jotput, int decrypt,
                              int *desflg, gl64array ip, gl64array ipm, int *ksflg, gl56array ipc1,
                              gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
                              gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    desload(desflg, ip, ipm);
    ksload(ksflg, ipc1, ipc2);
    cyload(cyflg, iet, ipp, is, ibin);
    desrounds(inpt, key, jotput, decrypt, 16, ip, ipm, ipc1, ipc2, glicd, iet, ipp, is, ibin,
              nullptr);
}

// Encrypt: IP, sixteen rounds, the halves exchanged, inverse IP.
void des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
         int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
         gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    standardtransform(inpt, key, jotput, 0, desflg, ip, ipm, ksflg, ipc1, ipc2, glicd, cyflg, iet,
                      ipp, is, ibin);
}

// Decrypt: the same with the round keys in reverse order.
void d_des(const int *inpt, const int *key, int *jotput, int *desflg, gl64array ip, gl64array ipm,
           int *ksflg, gl56array ipc1, gl48array ipc2, gl56array glicd, int *cyflg, gl48array iet,
           gl32array ipp, gl16_4_8array is, gl4_16array ibin)
{
    standardtransform(inpt, key, jotput, 1, desflg, ip, ipm, ksflg, ipc1, ipc2, glicd, cyflg, iet,
                      ipp, is, ibin);
}
