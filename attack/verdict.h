// The attack's result set against the secret key, once, after the attack: the oracle
// reveals the key to the program, which hands it here as a plain number; the attacker
// never sees it. The reports print this verdict and judge nothing themselves.
#ifndef DES_ATTACK_VERDICT_H
#define DES_ATTACK_VERDICT_H

#include <cstdint>
#include <vector>

#include "attack.h"

// How the key found compares with the secret.
enum keycheck {
    nokeyfound,     // the attack found no whole key
    keyequal,       // equal on every key bit the rounds use
    keyequivalent,  // different there, but it encrypts blocks as the secret does
    keywrong,       // it encrypts otherwise
};

// What the attack achieved.
enum attackoutcome {
    outcomenoattack,   // no attack was made
    outcomekeyfound,   // the whole key was found, and it is the secret (or encrypts alike)
    outcomekeywrong,   // a whole key was found, and it is wrong
    outcomebitsright,  // every group the attack stands on (not those that lean on them) has
                       // the secret's value on the bits the texts decide; no search was run
    outcomefailed,     // a chosen value is wrong, or the key search found nothing
};

struct attackverdict {
    uint64_t secret;                // the secret key
    uint64_t roundkeys[16];         // its round keys K1 to K16 as the key schedule gives them,
                                    // 48 bits each, bit 1 the top one
    std::vector<int> secretvalues;  // each group's value under the secret
    std::vector<int> rightvalues;   // each group's chosen value is the secret's on the bits
                                    // the texts decide (those not undetermined)
    int keycheck;
    int outcome;
};

// Set the result r of an attack on the tables of v against the secret key.
void judgeattack(const cipherview *v, const attackresult *r, uint64_t secret, attackverdict *out);

// Whether what the attack recovered is right: the key found, or every chosen value
// when no search was run.
inline int attackright(const attackverdict *j)
{
    return j->outcome == outcomekeyfound || j->outcome == outcomebitsright;
}

// The six bits of S-box b (0 to 7) in a 48-bit round key.
inline int sboxbits(uint64_t roundkey, int b)
{
    return static_cast<int>((roundkey >> (42 - 6 * b)) & 63);
}

#endif
