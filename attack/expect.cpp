// The expected counts of the right and a wrong value of a group.
#include "expect.h"

#include <cmath>

#include "describe.h"

namespace {

// The share of pairs whose input difference to an S-box is 0: they count nothing.
const double silent = 1.0 / 64;

// S-box b's (x', y') with a DDT entry above 0, of the 1024.
int possible(const cipherview *v, int b)
{
    int n = 0;
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 16; y++)
            n += v->ddt[b][x][y] > 0;
    return n;
}

// The probability that a pair following the characteristic counts a given wrong value
// of S-box b: (DDT(x', y') - 1) / 63 over x' uniform (not 0) and y' as DDT(x', .) / 64.
double wrongshare(const cipherview *v, int b)
{
    double sum = 0;
    for (int x = 1; x < 64; x++)
        for (int y = 0; y < 16; y++) {
            double n = v->ddt[b][x][y];
            sum += n / 64 * (n - 1) / 63;
        }
    return sum / 63;
}

expectedcount differential(const cipherview *v, const attackresult *r, size_t k)
{
    // The joint count: each count a sum of rare events, of Poisson spread.
    if (r->structures > 0)
        return {r->jointright, std::sqrt(r->jointright), r->jointwrong, std::sqrt(r->jointwrong)};
    keypart part;
    groupparts(&r->groups[k], &part);
    int b = part.sbox;
    double right = 0, rightvar = 0, wrong = 0, wrongvar = 0;
    size_t plans = r->characteristics.empty() ? 1 : r->characteristics.size();
    for (size_t i = 0; i < plans; i++) {
        double p = 1, pass = 0;
        if (!r->characteristics.empty()) {
            const characteristic &c = r->characteristics[i];
            if (!((c.counted >> b) & 1))
                continue;
            p = c.p;
            pass = 1;
            int known = 255 & ~sboxesreached(v, c.rr);
            for (int f = 0; f < 8; f++)
                if ((known >> f) & 1)
                    pass *= possible(v, f) / 1024.0;
        }
        double n = static_cast<double>(characteristicpairs(r->texts, plans, i));
        double noise = (1 - p) * pass * 63 / possible(v, b);
        double a = p * (1 - silent) + noise, w = p * (1 - silent) * wrongshare(v, b) + noise;
        right += n * a;
        rightvar += n * a * (1 - a);
        wrong += n * w;
        wrongvar += n * w * (1 - w);
    }
    return {right, std::sqrt(rightvar), wrong, std::sqrt(wrongvar)};
}

}  // namespace

expectedcount expectedcounts(const cipherview *v, const attackresult *r, size_t k)
{
    double n = static_cast<double>(r->texts);
    if (r->method == bydifferences)
        return differential(v, r, k);
    if (r->trails.empty() || r->method == byalgebra)
        return {0, 0, 0, 0};
    const lineartrail &t = r->trails[r->method == byalgorithm2 ? k : 0];
    double e = std::fabs(t.correlation) / 2;
    double spread = std::sqrt(n * (0.25 - e * e));
    const double pi = 3.14159265358979323846;
    if (r->method == byalgorithm1)
        return {n * (0.5 + e), spread, n * (0.5 - e), spread};
    return {n * e, spread, std::sqrt(n / (2 * pi)), std::sqrt(n * (1 - 2 / pi) / 4)};
}

int tiedatthetop(const keygroup *g)
{
    int n = 0;
    for (double s : g->scores)
        n += !g->scores.empty() && s == g->scores[0];
    return n;
}
