// desattack's report: what the attack used and found, set against the secret key the
// oracle reveals at the end, as text within 80 columns or as one JSON object.
#ifndef DES_REPORTS_ATTACKREPORT_H
#define DES_REPORTS_ATTACKREPORT_H

#include <cstdint>

#include "attack.h"

// What the run was, beside the attack's result.
struct attackrun {
    const char *attack;  // "differential" or "linear"
    const char *dir;     // where the tables were read, as given ("." for the working directory)
    uint64_t seed;
    int keygiven;     // the key came from --key
    uint64_t secret;  // revealed after the attack
    long oracleruns;  // transforms the oracle ran
    double seconds;
    int searchlimit;
};

// Whether the attack's result is right: every group's chosen value equals the secret's,
// and the key found (if any) encrypts as the secret does. Fills the comparison the
// reports print.
int attackright(const cipherview *v, const attackrun *run, const attackresult *r);

// Print the report as text, or as JSON.
void printreport(const cipherview *v, const attackrun *run, const attackresult *r);
void printjson(const cipherview *v, const attackrun *run, const attackresult *r);

// Print the table of the best characteristics or trails, from the tables of `dir`, as
// text or as JSON.
void printbest(const cipherview *v, const char *dir, const besttable *t);
void printbestjson(const cipherview *v, const char *dir, const besttable *t);

#endif
