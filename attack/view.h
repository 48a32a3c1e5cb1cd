// What an attacker knows of the cipher: the loaded tables, in the forms the attacks
// compute with. Halves and masks are 32-bit numbers, bit 0 of R (the standard's bit 1)
// the top bit; S-box inputs are 6-bit numbers, outputs 4-bit ones, first bit most
// significant, as sboxes.h has them.
#ifndef DES_ATTACK_VIEW_H
#define DES_ATTACK_VIEW_H

#include <cstdint>

#include "des.h"
#include "reasons.h"

struct cipherview {
    destables tables;       // the loaded tables (flags cleared), for transforms
    int sbox[8][64];        // S1 to S8 as 6-bit functions
    int ddt[8][64][16];     // their difference distribution tables
    int lat[8][64][16];     // their linear approximation tables, NS(a, c)
    int affine[8];          // whether each S-box is affine
    int ebit[48];           // the bit of R (0 to 31) at position p of E(R)
    uint32_t emask[8][64];  // the bits of R under the 6-bit mask a of S-box b's input
    uint32_t pout[8][16];   // f when S-box b outputs y and the others 0 (through P)
    int pfrom[32];          // the bit of f that S-box output bit t becomes (P inverse)
    int ipinverse[64];      // IP's inverse as a table of 1-based positions
    int ipminverse[64];     // inverse IP's inverse, the same way
    int keybit[16][48];     // the key bit (0 to 63) that bit j of round key n is
    int problem;            // why the attacks cannot work on these tables: an attackreason
};

// Make the view of the loaded tables in e; 1, or 0 with the reason in v->problem
// (ipnotpermutation, ipinversenotpermutation or pnotpermutation).
int viewmake(const destables *e, cipherview *v);

// E as four tables, one for each byte of R (the first byte the top one): the 48 bits
// E makes of that byte's bits, the rest 0; E(R) is the XOR of the four.
void expandbytes(const cipherview *v, uint64_t table[4][256]);

// The six input bits of S-box b that E makes of the half r (before the round key).
int ebox(const cipherview *v, uint32_t r, int b);

// The four output bits of S-box b within the value f of the cipher function (P undone).
int sboxpart(const cipherview *v, uint32_t f, int b);

// The S-boxes whose output bits the value f of the cipher function touches, one bit each.
int sboxestouched(const cipherview *v, uint32_t f);

// The plaintext whose IP is the register L R.
uint64_t plaintextof(const cipherview *v, uint32_t l, uint32_t r);

// The register L0 R0 that IP makes of a plaintext.
void registerof(const cipherview *v, uint64_t plain, uint32_t *l, uint32_t *r);

// The halves L and R after the last round, undoing inverse IP and the exchange.
void lastroundof(const cipherview *v, uint64_t cipher, uint32_t *l, uint32_t *r);

// The sixteen round keys of a 64-bit key, kn[n][j], through the engine's key schedule.
void keyschedule(const cipherview *v, uint64_t key, int kn[16][48]);

// The mask of the 64-bit key: the key bits that round keys 1 to `rounds` use.
uint64_t keybitsused(const cipherview *v, int rounds);

#endif
