// The loaded tables against the standard's, for an attack made on them: the best
// characteristic or approximation the same search finds on the standard tables, what
// it is worth on these (an edit may have removed it), the best these tables give (an
// edit may have opened it), and how many more or fewer pairs or texts the attack needs
// for that. The standard tables are public: the attacker may search them too.
#ifndef DES_ATTACK_COMPARE_H
#define DES_ATTACK_COMPARE_H

#include <vector>

#include "attack.h"
#include "describe.h"

// An S-box of a round of a characteristic or trail whose entry differs between the
// tables: its difference or linear table entry on the standard tables and on these.
struct stepchange {
    int round;  // in the characteristic or trail, from 1
    boxstep step;
    int standardcount;
};

struct tablecomparison {
    int linear;           // approximations (bias); else characteristics (probability)
    int carriesover;      // E and P are the standard's, so a characteristic or trail means
                          // the same on both tables
    double standard;      // the best on the standard tables: its probability or |bias|
    double standardhere;  // the same characteristic or trail on these tables
    double here;          // the best on these tables, the attack's
    characteristic standardcharacteristic;
    lineartrail standardtrail;
    std::vector<stepchange> removed;  // the standard's best's S-boxes whose entry differs here
    std::vector<stepchange> opened;   // this best's S-boxes whose entry differs from the
                                      // standard's
    double ratio;  // the pairs or texts the attack needs on the standard tables over those it
                   // needs here: above 1, these tables are weaker
    // When the attack needs more here: the best of the same rounds with no condition on
    // its ends, on both tables (the attack's form may miss what the edit opened, which
    // any other attack could use). `free` is 0 when not searched.
    int free;
    int freerounds;
    int freeproven;                      // both searches ended: each is the best there is
    double freestandard;                 // the standard tables' best of those rounds
    double freehere;                     // these tables' best
    characteristic freecharacteristic;   // these tables' best, when characteristics
    lineartrail freetrail;               // these tables' best, when trails
    std::vector<stepchange> freeopened;  // its S-boxes whose entry differs from the standard's
};

// Compare the tables of v with the standard's for the attack's result r, into out;
// 0 when there is nothing to compare: the S-boxes, E and P are the standard's, the
// attack found no characteristic or approximation, or the standard's search finds none.
int comparewithstandard(const cipherview *v, const attackresult *r, tablecomparison *out);

#endif
