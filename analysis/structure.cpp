// Permutations, inverse IP, 4-bit forms and affine S-boxes, checked on the tables.
#include "structure.h"

void valuesused(const int *table, int n, int lo, int hi, valueuse *use)
{
    int count[64] = {};
    for (int j = 0; j < n; j++)
        if (table[j] >= lo && table[j] <= hi && table[j] - lo < 64)
            count[table[j] - lo]++;
    use->ntwice = use->nnever = 0;
    for (int v = lo; v <= hi && v - lo < 64; v++) {
        if (count[v - lo] > 1)
            use->twice[use->ntwice++] = v;
        if (count[v - lo] == 0)
            use->never[use->nnever++] = v;
    }
}

int permutationinverse(const int *table, int n, int *inverse)
{
    int seen[64] = {};
    for (int j = 0; j < n; j++) {
        if (table[j] < 1 || table[j] > n || seen[table[j] - 1])
            return 0;
        seen[table[j] - 1] = 1;
        if (inverse != nullptr)
            inverse[table[j] - 1] = j + 1;
    }
    return 1;
}

int ipinverts(const int *ip, const int *ipm, int *first, int *nwrong)
{
    *first = -1;
    *nwrong = 0;
    for (int i = 0; i < 64; i++)
        if (ipm[ip[i] - 1] != i + 1) {
            if (*first < 0)
                *first = i;
            ++*nwrong;
        }
    return *nwrong == 0;
}

void formvalues(const int bin[4][16], int *form)
{
    for (int v = 0; v < 16; v++)
        form[v] = 8 * bin[0][v] + 4 * bin[1][v] + 2 * bin[2][v] + bin[3][v];
}

int sboxaffine(const int *s)
{
    // Affine exactly when s(x) xor s(0) is linear: additive over every pair of inputs.
    for (int x = 1; x < 64; x++)
        for (int y = x + 1; y < 64; y++)
            if ((s[x ^ y] ^ s[x] ^ s[y] ^ s[0]) != 0)
                return 0;
    return 1;
}

void affineform(const int *s, int *constant, int *coefficients)
{
    *constant = s[0];
    for (int t = 0; t < 4; t++) {
        coefficients[t] = 0;
        for (int i = 0; i < 6; i++)
            if (((s[1 << (5 - i)] ^ s[0]) >> (3 - t)) & 1)
                coefficients[t] |= 1 << (5 - i);
    }
}
