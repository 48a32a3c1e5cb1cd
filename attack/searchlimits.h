// How a long step of the attacker tells how far it is, and the limits a search keeps to.
#ifndef DES_ATTACK_SEARCHLIMITS_H
#define DES_ATTACK_SEARCHLIMITS_H

// Where a long step tells how far it is.
struct progress {
    void *context;
    // `what` ("encrypting", "key search") is at `done` of `total`; done == total at its end.
    void (*show)(void *context, const char *what, double done, double total);
};

// The limits of a branch-and-bound search: the seconds it may take (0: no limit), and
// where it tells how far it is; the branches it may visit (0: no limit), which, unlike
// the time, stops it at the same place on every run (the differential search, whose
// threads count branches by thousands, at about the same place).
struct searchlimits {
    double seconds;
    progress show;
    long nodes = 0;
};

// How a search ended: whether what it found is the best there is (it searched every
// branch that could do better) or the best found before the time ran out.
struct searchend {
    int proven;
    long nodes;      // branches visited
    double seconds;  // time taken
};

// What is left of the limits l after `spent` seconds (no limits when l is null).
inline searchlimits timeleft(const searchlimits *l, double spent)
{
    searchlimits r = {0, {nullptr, nullptr}, 0};
    if (l != nullptr) {
        r = *l;
        if (l->seconds > 0)
            r.seconds = l->seconds - spent > 1e-3 ? l->seconds - spent : 1e-3;
    }
    return r;
}

#endif
