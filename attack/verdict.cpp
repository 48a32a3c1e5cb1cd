// The attack's result against the secret key.
#include "verdict.h"

#include "blocks.h"
#include "random.h"

namespace {

// How key compares with the secret under the rounds of r: equal on the key bits the
// rounds use, else whether 64 blocks encrypt alike under both.
int comparekeys(const cipherview *v, const attackresult *r, uint64_t key, uint64_t secret)
{
    if (((key ^ secret) & r->used) == 0)
        return keyequal;
    destables e = v->tables;
    splitmix blocks = {0x0123456789abcdefu};
    for (int i = 0; i < 64; i++) {
        uint64_t block = splitmixnext(&blocks);
        if (transformblock(&e, block, key, r->rounds) !=
            transformblock(&e, block, secret, r->rounds))
            return keywrong;
    }
    return keyequivalent;
}

}  // namespace

void judgeattack(const cipherview *v, const attackresult *r, uint64_t secret, attackverdict *out)
{
    out->secret = secret;
    int kn[16][48];
    keyschedule(v, secret, kn);
    for (int n = 0; n < 16; n++)
        out->roundkeys[n] = packbits(kn[n], 48);
    out->secretvalues.clear();
    out->rightvalues.clear();
    // The groups the attack stands on: all, or those before the ones that lean on them.
    size_t stands = r->leaningfrom > 0 ? r->leaningfrom : r->groups.size();
    int chosenright = 1;
    for (size_t k = 0; k < r->groups.size(); k++) {
        const keygroup &g = r->groups[k];
        int value = groupvalue(&g, kn);
        out->secretvalues.push_back(value);
        out->rightvalues.push_back(((value ^ g.chosen) & ~g.undetermined) == 0);
        if (k < stands)
            chosenright = chosenright && out->rightvalues.back();
    }
    out->keycheck = r->found ? comparekeys(v, r, r->key, secret) : nokeyfound;
    if (!attackwasmade(r))
        out->outcome = outcomenoattack;
    else if (r->found)
        out->outcome = out->keycheck == keywrong ? outcomekeywrong : outcomekeyfound;
    else if (chosenright && !r->groups.empty() && !r->searched && r->method != byalgebra)
        out->outcome = outcomebitsright;
    else
        out->outcome = outcomefailed;
}
