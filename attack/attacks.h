// The table of attacks: each one's name on the command line, its help, the option of
// the number of pairs or texts it uses, its method and the function that runs it.
// Adding an attack is a row here and its report's sections (reports/attackmethods.cpp).
#ifndef DES_ATTACK_ATTACKS_H
#define DES_ATTACK_ATTACKS_H

#include <cstdint>
#include <vector>

#include "attack.h"
#include "cmdline.h"

struct attackkind {
    const char *name;  // "differential"
    const char *help;  // beside "desattack NAME --rounds N" in the help; '\n' between lines
    optionspec texts;  // the option of the number of pairs or texts to use: "--pairs"
    int (*method)(int rounds);  // the attackmethod it uses on that many rounds
    void (*run)(const cipherview *v, const attacksettings *s, const textsource *o, attackresult *r);
};

extern const attackkind attackkinds[];
extern const int attackkindcount;

// The attack of that name, or null.
const attackkind *attacknamed(const char *name);

// The first texts an attack asked the oracle for, in order: chosen plaintexts (two
// for each pair) and known ones, each with its ciphertext, up to `most` of each kind.
struct firsttexts {
    long most;
    std::vector<uint64_t> chosenplain, chosencipher;
    std::vector<uint64_t> knownplain, knowncipher;
};

// Run attack a with the settings s on the tables of v and the texts of o, into r (as
// zero-initialised): no attack when v has a problem, the linear algebra when every
// S-box is affine, else the attack's own. When no attack is made no texts are used:
// r->texts is 0, and the pairs or texts predicted stay in r->predicted. The first
// texts go into `first` when it is not null.
void runattack(const attackkind *a, const cipherview *v, const attacksettings *s,
               const textsource *o, attackresult *r, firsttexts *first);

#endif
