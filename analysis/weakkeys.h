// Weak and semi-weak keys of the loaded key schedule (PC-1, the shifts, PC-2).
//
// Every bit of every round key is one bit of the key, so a key is weak (its sixteen
// round keys equal) exactly when certain key bits are equal, and two keys are a
// semi-weak pair (the round keys of one are those of the other in reverse order)
// exactly when certain bits of the two are equal. Joining the bits that must be equal
// into classes counts the solutions exactly: two to the number of classes. Keys are
// counted modulo the key bits that no round key uses (the parity bits, with the
// standard's PC-1); a key written out has those bits 0, or, where such a bit is the
// last bit of a byte, set so that the byte has odd parity.
#ifndef DES_ANALYSIS_WEAKKEYS_H
#define DES_ANALYSIS_WEAKKEYS_H

#include "des.h"

// The key bit (0 to 63, 0 the leftmost) that bit j of the round key of round n is:
// src[n][j]. Found with the key schedule itself, one key bit set at a time.
void roundkeysources(const destables *e, int src[16][48]);

// What the key schedule makes of the key bits, and its weak and semi-weak keys. A key
// is a 64-bit number here, its first bit the most significant. Under a weak key and
// under a palindromic one (an involution key: K1 = K16, K2 = K15, ..., K8 = K9)
// decryption is encryption: encryption is an involution.
struct weakkeys {
    int used[64];  // whether a round key uses key bit b (0 the leftmost)
    int nused;     // how many key bits the round keys use: the effective key length
    // The counts are two to the powers weakbits, selfbits and pairbits:
    int weakbits;  // keys whose sixteen round keys are equal
    int selfbits;  // keys whose round keys read the same in reverse order (weak ones too)
    int pairbits;  // ordered pairs (K, K2): the round keys of K2 are those of K reversed
    unsigned long long weak;         // weak keys
    unsigned long long palindromic;  // keys that read the same reversed, not weak
    unsigned long long pairs;        // semi-weak pairs: K and K2 differ
    // Written out when there are at most 64 of them, in increasing order:
    int nweaklist, npairlist, npalindromiclist;
    unsigned long long weaklist[64];
    unsigned long long pairlist[64][2];  // the smaller key of a pair first
    unsigned long long palindromiclist[64];
};
void findweakkeys(const int src[16][48], weakkeys *w);

// The key bits, numbered 1 to 64 as the standard numbers them, that a round key uses
// (used 1) or that no round key uses (used 0), in increasing order, into bits (room for
// 64); their number.
int keybitlist(const weakkeys *w, int used, int *bits);

// What a key (64 bits, one int per bit) is under these round-key sources: keyordinary,
// keyweak, keysemiweak (its partner written into partner, 64 bits) or keypalindromic.
enum keykind { keyordinary, keyweak, keysemiweak, keypalindromic };
int classifykey(const int src[16][48], const int *key, int *partner);

#endif
