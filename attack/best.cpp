// The tables of the best characteristics and linear trails of 1 to 16 rounds.
#include <vector>

#include "attack.h"

void searchbest(const cipherview *v, int linear, int rounds, const searchlimits *l, besttable *t)
{
    *t = {};
    t->linear = linear;
    t->asked = rounds;
    searchend end;
    if (linear)
        linearbounds(v, rounds, l, t->best, t->trails, &end, t->proven);
    else
        differentialbounds(v, rounds, l, t->best, t->characteristics, &end, t->proven);
    t->seconds = end.seconds;
    // The rows found: those whose search ended with one.
    t->rounds = 0;
    for (int k = 1; k <= rounds; k++) {
        int found = linear ? t->trails[k].rounds == k : t->characteristics[k].rounds == k;
        if (!found)
            break;
        t->rounds = k;
    }
}
