// The table of attacks.
#include "attacks.h"

#include <cstring>

namespace {

int differentialmethod(int /*rounds*/) { return bydifferences; }

// Matsui's Algorithm 1 up to 3 rounds, Algorithm 2 from 4.
int linearmethod(int rounds) { return rounds <= 3 ? byalgorithm1 : byalgorithm2; }

}  // namespace

const attackkind attackkinds[] = {
    {"differential",
     "chosen plaintext pairs (Biham and Shamir)",
     {"--pairs", nullptr, optionpower, 1, 1ULL << 22, "P", "a number of pairs",
      "pairs (differential) to use, 1 to 2^22 (default:\nas many as the probabilities predict); "
      "2^K is\ntaken too"},
     differentialmethod,
     differentialattack},
    {"linear",
     "known plaintexts (Matsui's Algorithm 1 up\nto 3 rounds, Algorithm 2 from 4)",
     {"--texts", nullptr, optionpower, 1, 1ULL << 26, "T", "a number of texts",
      "texts (linear) to use, 1 to 2^26, the same way"},
     linearmethod,
     linearattack},
};
const int attackkindcount = static_cast<int>(sizeof attackkinds / sizeof attackkinds[0]);

const attackkind *attacknamed(const char *name)
{
    for (const attackkind &a : attackkinds)
        if (strcmp(a.name, name) == 0)
            return &a;
    return nullptr;
}

void runattack(const attackkind *a, const cipherview *v, const attacksettings *s,
               const textsource *o, attackresult *r)
{
    r->rounds = s->rounds;
    r->method = a->method(s->rounds);
    r->searchbits = -1;
    if (v->problem != attackmade) {
        r->noattack = v->problem;
        return;
    }
    r->used = keybitsused(v, s->rounds);
    if (allaffine(v))
        algebraicattack(v, s, o, r);
    else
        a->run(v, s, o, r);
    if (!attackwasmade(r))
        r->texts = 0;
}
