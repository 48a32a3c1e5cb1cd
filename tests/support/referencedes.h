// An independent DES on 64-bit numbers, bit 1 the leftmost as the standard counts, that
// keeps every value of a run, for 1 to 16 rounds, on the standard's tables or edited
// ones, and can make one of the usual mistakes of a computation by hand, as a student
// would make it in every step or in one round only.
#ifndef DES_TESTS_REFERENCEDES_H
#define DES_TESTS_REFERENCEDES_H

#include <algorithm>
#include <cstdint>

// The mistakes and tables by names of the test's own, apart from the tutor's.
namespace owndes {

// The mistakes, each made wherever it applies.
enum slip {
    noslip,
    keysreversed,   // the round keys in the other direction's order
    shiftsother,    // the shift table read one round late
    shiftmore,      // one left shift more in every round
    shiftfewer,     // one fewer
    cdswapped,      // PC-2 applied to D C
    pc2skipped,     // the positions PC-2 selects, in their order
    pc1skipped,     // the key's bits in their order, the parity bits left out
    ipskipped,      // L0 R0 the block as it is
    swapskipped,    // the preoutput L R
    ipmskipped,     // the result the preoutput as it is
    rowcolumn,      // an S-box entry looked up at row = column, column = row (column below 4)
    middlerow,      // the row from the middle two of the six bits, the column from the others
    eofl,           // E applied to L
    pskipped,       // f without P
    wrongkey,       // round 1 XORs with the round key `param`
    fromright,      // IP reading the block's bits numbered from the right
    columns,        // the table `param` (a tablename) read down its columns, as the
                    // standard lays it out, instead of along its rows
    inverse,        // the table `param` applied the other way round: IP at the start as
                    // inverse IP, inverse IP at the end as IP, P and PC-2 as their inverse
    rowfirsttwo,    // the S-box row from bits 1 and 2, the column from bits 3 to 6
    rowreversed,    // the S-box row as bits 6 and 1
    columnleft,     // the S-box entry one column to the left (where there is one)
    columnright,    // one to the right
    notcumulative,  // Cn and Dn: C0 and D0 shifted by round n's shifts alone
};

// The tables a mistake may name, as `param`.
enum tablename { tableip = 1, tableipm, tablepc1, tablepc2, tablee, tablep };

// The tables of a run: the standard's unless edited.
struct referencetables {
    int ip[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                  62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                  57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
    int pc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                   35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                   46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
    int pc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                   26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                   51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
    int e[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                 12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
    int p[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                 2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
    int s[8][64] = {};  // row by row; all zero: the standard's S-boxes
};

struct referencedes {
    // Cn, Dn, Ln, Rn for n = 0 to rounds; Kn for n = 1 to rounds; per round i (1 to
    // rounds) its key's number, E(R), E(R) xor K, each S-box's row, column and entry, the
    // S-box output and f.
    uint64_t c[17] = {}, d[17] = {}, k[17] = {}, l[17] = {}, r[17] = {};
    int key[17] = {}, row[17][8] = {}, column[17][8] = {}, entry[17][8] = {};
    uint64_t e[17] = {}, x[17] = {}, s[17] = {}, f[17] = {}, pre = 0, result = 0;

    static uint64_t permute(uint64_t in, int inbits, const int *table, int n)
    {
        uint64_t out = 0;
        for (int j = 0; j < n; j++)
            out = out << 1 | ((in >> (inbits - table[j])) & 1);
        return out;
    }

    static uint64_t rotate(uint64_t half, int shifts)
    {
        for (int t = 0; t < shifts; t++)
            half = ((half << 1) | (half >> 27)) & 0xFFFFFFF;
        return half;
    }

    static const int *sbox(int b)
    {
        static const int s[8][64] = {
            {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
             13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
             3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
            {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
             8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
             9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
            {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
             6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
             5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
            {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
             0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
             5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
            {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
             13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
             6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
            {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
             9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
             1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
            {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
             1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
             0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
            {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
             7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
             15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};
        return s[b];
    }

    // A table of n entries laid out in rows of `columns`, read down the columns.
    static void bycolumns(const int *t, int n, int columns, int *out)
    {
        const int rows = n / columns;
        for (int k = 0; k < n; k++)
            out[k] = t[(k % rows) * columns + k / rows];
    }

    // The inverse of a table of n entries that holds each of 1 to n once.
    static void inverted(const int *t, int n, int *out)
    {
        for (int j = 0; j < n; j++)
            out[t[j] - 1] = j + 1;
    }

    // The mistake m with its parameter, made in round (or key schedule round) `round`:
    // everywhere when `only` is 0, else in that round only.
    referencedes(uint64_t block, uint64_t keybits, bool decrypt, int rounds = 16, slip m = noslip,
                 int param = 0, int only = 0, const referencetables &tables = referencetables())
    {
        const int *pc1 = tables.pc1, *pc2 = tables.pc2, *ip = tables.ip, *e48 = tables.e,
                  *p = tables.p;
        auto box = [&](int b) {
            bool edited = false;
            for (int j = 0; j < 64; j++)
                edited = edited || tables.s[b][j] != 0;
            return edited ? tables.s[b] : sbox(b);
        };
        auto in = [&](int round) { return only == 0 || only == round; };
        static const int shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
        // The tables as the mistake reads them.
        int pc1read[56], pc2read[48], ipread[64], eread[48], pread[32], ipmread[64];
        std::copy(pc1, pc1 + 56, pc1read);
        std::copy(pc2, pc2 + 48, pc2read);
        std::copy(ip, ip + 64, ipread);
        std::copy(e48, e48 + 48, eread);
        std::copy(p, p + 32, pread);
        int ipinverse[64];
        inverted(ip, 64, ipinverse);
        std::copy(ipinverse, ipinverse + 64, ipmread);
        if (m == columns) {
            if (param == tablepc1)
                bycolumns(pc1, 56, 7, pc1read);
            if (param == tablepc2)
                bycolumns(pc2, 48, 6, pc2read);
            if (param == tableip)
                bycolumns(ip, 64, 8, ipread);
            if (param == tablee)
                bycolumns(e48, 48, 6, eread);
            if (param == tablep)
                bycolumns(p, 32, 4, pread);
            if (param == tableipm)
                bycolumns(ipinverse, 64, 8, ipmread);
        }
        if (m == inverse) {
            if (param == tableip)
                std::copy(ipinverse, ipinverse + 64, ipread);
            if (param == tableipm)
                std::copy(ip, ip + 64, ipmread);
            if (param == tablep)
                inverted(p, 32, pread);
            if (param == tablepc2)
                inverted(pc2, 48, pc2read);  // only where PC-2 holds each of 1 to 48
        }

        // The key schedule.
        int sorted1[56], sorted2[48], n1 = 0;
        for (int j = 1; j <= 64; j++)
            if (j % 8 != 0)
                sorted1[n1++] = j;
        std::copy(pc2, pc2 + 48, sorted2);
        std::sort(sorted2, sorted2 + 48);
        uint64_t cd = permute(keybits, 64, m == pc1skipped ? sorted1 : pc1read, 56);
        c[0] = cd >> 28;
        d[0] = cd & 0xFFFFFFF;
        for (int n = 1; n <= rounds; n++) {
            int count = m == shiftsother && in(n) ? shifts[n % 16] : shifts[n - 1];
            count += !in(n) ? 0 : m == shiftmore ? 1 : m == shiftfewer ? -1 : 0;
            bool fromstart = m == notcumulative && in(n);
            c[n] = rotate(fromstart ? c[0] : c[n - 1], count);
            d[n] = rotate(fromstart ? d[0] : d[n - 1], count);
            uint64_t both = m == cdswapped && in(n) ? d[n] << 28 | c[n] : c[n] << 28 | d[n];
            k[n] = permute(both, 56, m == pc2skipped && in(n) ? sorted2 : pc2read, 48);
        }

        // IP.
        int fromrightip[64];
        for (int j = 0; j < 64; j++)
            fromrightip[j] = 65 - ip[j];
        uint64_t lr =
            m == ipskipped ? block : permute(block, 64, m == fromright ? fromrightip : ipread, 64);
        l[0] = lr >> 32;
        r[0] = lr & 0xFFFFFFFF;

        // The rounds.
        for (int i = 1; i <= rounds; i++) {
            const slip made = in(i) ? m : noslip;
            key[i] = decrypt ? rounds + 1 - i : i;
            int used = (made == keysreversed) != decrypt ? rounds + 1 - i : i;
            if (m == wrongkey && i == 1)
                used = param;
            e[i] = permute(made == eofl ? l[i - 1] : r[i - 1], 32, in(i) ? eread : e48, 48);
            x[i] = e[i] ^ k[used];
            for (int b = 0; b < 8; b++) {
                int six = static_cast<int>((x[i] >> (42 - 6 * b)) & 63);
                int rw = (six >> 4 & 2) | (six & 1), col = six >> 1 & 15;
                if (made == middlerow) {
                    rw = six >> 2 & 3;
                    col = (six >> 4 & 3) << 2 | (six & 3);
                }
                if (made == rowfirsttwo) {
                    rw = six >> 4 & 3;
                    col = six & 15;
                }
                if (made == rowreversed)
                    rw = (six & 1) << 1 | (six >> 5 & 1);
                if (made == columnleft && col > 0)
                    col--;
                if (made == columnright && col < 15)
                    col++;
                row[i][b] = rw;
                column[i][b] = col;
                entry[i][b] =
                    made == rowcolumn && col < 4 ? box(b)[16 * col + rw] : box(b)[16 * rw + col];
                s[i] = s[i] << 4 | static_cast<uint64_t>(entry[i][b]);
            }
            f[i] = made == pskipped ? s[i] : permute(s[i], 32, in(i) ? pread : p, 32);
            l[i] = r[i - 1];
            r[i] = l[i - 1] ^ f[i];
        }

        // The halves exchanged, inverse IP.
        pre = m == swapskipped ? l[rounds] << 32 | r[rounds] : r[rounds] << 32 | l[rounds];
        result = m == ipmskipped ? pre : permute(pre, 64, ipmread, 64);
    }
};

}  // namespace owndes

using owndes::referencedes;
using owndes::referencetables;

#endif
