// desattack search's report: the table of the best characteristics or linear trails of
// 1 to N rounds, as text within 80 columns or as one JSON object.
#include <cmath>
#include <cstdio>

#include "attackwords.h"
#include "text.h"

namespace {

// The active S-boxes of each round of row k, as digits, "-" for an idle round: "5 - 5".
std::string activeboxes(const cipherview *v, const besttable *t, int k)
{
    std::string s;
    for (int i = 0; i < k; i++) {
        boxstep steps[8];
        int n = t->linear ? trailsteps(v, &t->trails[k], i, steps)
                          : characteristicsteps(v, &t->characteristics[k], i, steps);
        std::string round;
        for (int j = 0; j < n; j++)
            round += std::to_string(steps[j].sbox + 1);
        s += (i == 0 ? "" : " ") + (round.empty() ? std::string("-") : round);
    }
    return s;
}

// A row's probability: "1/2 - 1.25 x 2^-2" for a trail, "2^-9.61 (about 1/781)" for a
// characteristic.
std::string rowprobability(const besttable *t, int k)
{
    char s[64];
    if (t->linear) {
        double bias = t->trails[k].correlation / 2;
        snprintf(s, sizeof s, "1/2 %s %s", bias < 0 ? "-" : "+", power2(std::fabs(bias)).c_str());
    } else {
        double p = t->best[k];
        if (p >= 1)
            snprintf(s, sizeof s, "1");
        else
            snprintf(s, sizeof s, "2^%.2f (%s)", std::log2(p), probabilitytext(p).c_str());
    }
    return s;
}

// Whether every row asked for was found and proven best.
int allproven(const besttable *t)
{
    int all = t->rounds == t->asked;
    for (int k = 1; k <= t->rounds; k++)
        all = all && t->proven[k];
    return all;
}

}  // namespace

void printbest(const cipherview *v, const char *dir, const besttable *t)
{
    if (t->linear)
        wrapline("", 2,
                 "desattack: the best linear approximations of 1 to " + std::to_string(t->asked) +
                     " rounds, by Matsui's branch-and-bound search over the linear "
                     "approximation tables of the S-boxes");
    else
        wrapline("", 2,
                 "desattack: the best differential characteristics of 1 to " +
                     std::to_string(t->asked) +
                     " rounds, by a branch-and-bound search over the difference distribution "
                     "tables of the S-boxes");
    char shown[4096];
    safetext(dir, shown, sizeof shown);
    std::string differ = tablesdiffering(v);
    wrapline("Tables from ", 2,
             std::string(shown) + (differ.empty()
                                       ? ": the standard's."
                                       : ": differ from the standard's in " + differ + "."));
    for (int b = 0; b < 8; b++)
        if (v->affine[b])
            wrapline("", 2,
                     "S" + std::to_string(b + 1) +
                         (t->linear ? " is affine: each of its approximations holds always or "
                                      "never, with bias 1/2."
                                    : " is affine: every difference crosses it with "
                                      "probability 1."));
    putchar('\n');
    if (t->linear)
        printf("rounds  probability          masks on L0 R0 -> L R after the last round\n");
    else
        printf("rounds  probability                  L0'R0' -> L'R' after the last round\n");
    for (int k = 1; k <= t->rounds; k++) {
        char head[120];
        if (t->linear) {
            const lineartrail &x = t->trails[k];
            snprintf(head, sizeof head, "%5d%s  %-20s %08x %08x -> %08x %08x", k,
                     t->proven[k] ? " " : "*", rowprobability(t, k).c_str(), x.l0, x.r0, x.ln,
                     x.rn);
        } else {
            const characteristic &c = t->characteristics[k];
            snprintf(head, sizeof head, "%5d%s  %-28s %08x %08x -> %08x %08x", k,
                     t->proven[k] ? " " : "*", rowprobability(t, k).c_str(), c.l0, c.r0, c.lr,
                     c.rr);
        }
        printf("%s\n", head);
        wrapline("        S-boxes, round by round: ", 33, activeboxes(v, t, k));
    }
    if (t->linear)
        wrapline("", 0,
                 "Masks as 32-bit halves of the register after IP and before inverse IP, bit 1 "
                 "of the standard first; S-boxes by number, - for a round the approximation "
                 "leaves idle.");
    else
        wrapline("", 0,
                 "Differences as 32-bit halves of the register after IP, bit 1 of the standard "
                 "first; S-boxes by number, - for a round without a difference.");
    int marked = 0;
    for (int k = 1; k <= t->rounds; k++)
        marked += !t->proven[k];
    std::string more = " (--seconds gives the search more time)";
    if (t->rounds == 0)
        printf("The search found nothing in the time it had.\n");
    else if (allproven(t))
        printf("Each row is the best there is: the search looked at every branch that could "
               "do\nbetter.\n");
    else if (marked == 0)
        wrapline("", 0,
                 "Each row shown is the best there is; the time ran out before the row of " +
                     std::to_string(t->rounds + 1) + " rounds was found" + more + ".");
    else
        wrapline("", 0,
                 "Rows marked * are the best found before the time ran out, not proven best" +
                     more +
                     (t->rounds < t->asked ? "; the rows after them were not reached." : "."));
    printf("Time: %.2f s\n", t->seconds);
}

void printbestjson(const cipherview *v, const char *dir, const besttable *t)
{
    printf("{\n  \"search\": \"%s\",\n  \"tables\": ", t->linear ? "linear" : "differential");
    jsonstring(stdout, dir);
    printf(",\n  \"tables_differing\": [");
    std::string differ = tablesdiffering(v);
    for (size_t at = 0; !differ.empty();) {
        size_t comma = differ.find(", ", at);
        if (at > 0)
            printf(", ");
        jsonstring(stdout, differ.substr(at, comma - at).c_str());
        if (comma == std::string::npos)
            break;
        at = comma + 2;
    }
    printf("],\n  \"asked\": %d,\n  \"rows\": [", t->asked);
    for (int k = 1; k <= t->rounds; k++) {
        printf("%s\n    {\"rounds\": %d, \"proven\": %s, ", k == 1 ? "" : ",", k,
               t->proven[k] ? "true" : "false");
        if (t->linear) {
            const lineartrail &x = t->trails[k];
            printf("\"probability\": %s, \"bias\": %s, \"masks\": {\"l0\": \"%08x\", \"r0\": "
                   "\"%08x\", \"ln\": \"%08x\", \"rn\": \"%08x\"}, ",
                   jsonnumber(0.5 + x.correlation / 2).c_str(),
                   jsonnumber(x.correlation / 2).c_str(), x.l0, x.r0, x.ln, x.rn);
        } else {
            const characteristic &c = t->characteristics[k];
            printf("\"probability\": %s, \"input_difference\": \"%08x%08x\", "
                   "\"output_difference\": \"%08x%08x\", ",
                   jsonnumber(c.p).c_str(), c.l0, c.r0, c.lr, c.rr);
        }
        printf("\"active_sboxes\": \"%s\"}", activeboxes(v, t, k).c_str());
    }
    printf("%s],\n  \"seconds\": %s\n}\n", t->rounds > 0 ? "\n  " : "",
           jsonnumber(t->seconds).c_str());
}

void printnosearch(const cipherview *v)
{
    attackresult r{};
    r.noattack = v->problem;
    wrapline("desattack: no search: ", 2, noattackwords(&r) + ".");
}
