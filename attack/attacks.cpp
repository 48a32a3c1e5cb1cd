// The table of attacks.
#include "attacks.h"

#include <cstring>

namespace {

int differentialmethod(int /*rounds*/) { return bydifferences; }

// Matsui's Algorithm 1 up to 3 rounds, Algorithm 2 from 4.
int linearmethod(int rounds) { return rounds <= 3 ? byalgorithm1 : byalgorithm2; }

// The queries of o, with the first texts kept in `first`.
struct recorder {
    const textsource *o;
    firsttexts *first;
};

// Keep up to first->most of n texts after those kept in plain and cipher.
void keep(const recorder *r, long n, const uint64_t *p, const uint64_t *c,
          std::vector<uint64_t> *plain, std::vector<uint64_t> *cipher)
{
    long room = r->first->most - static_cast<long>(plain->size());
    long k = n < room ? n : room;
    if (k > 0) {
        plain->insert(plain->end(), p, p + k);
        cipher->insert(cipher->end(), c, c + k);
    }
}

void chosen(void *context, long n, const uint64_t *plain, uint64_t *cipher)
{
    recorder *r = static_cast<recorder *>(context);
    r->o->chosen(r->o->context, n, plain, cipher);
    keep(r, n, plain, cipher, &r->first->chosenplain, &r->first->chosencipher);
}

void known(void *context, long n, uint64_t *plain, uint64_t *cipher)
{
    recorder *r = static_cast<recorder *>(context);
    r->o->known(r->o->context, n, plain, cipher);
    keep(r, n, plain, cipher, &r->first->knownplain, &r->first->knowncipher);
}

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
               const textsource *o, attackresult *r, firsttexts *first)
{
    recorder rec = {o, first};
    textsource recording = {&rec, chosen, known};
    if (first != nullptr)
        o = &recording;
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
