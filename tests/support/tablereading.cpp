// The table files read two ways: by the engine's reader, and as simply as it can be written.
#include "tablereading.h"

#include <stdexcept>

#include "des.h"

namespace {

// One table of a file: its name in messages, its number of entries, their range.
struct tablepart {
    const char *name;
    int count, lo, hi;
};

// The tables of a table file, in file order.
std::vector<tablepart> layout(const std::string &file)
{
    const tablepart bits = {"the bit patterns", 64, 0, 1};
    if (file == "hex.dat")
        return {bits};
    if (file == "desinp.dat")
        return {{"IP", 64, 1, 64}, {"inverse IP", 64, 1, 64}};
    if (file == "ksinpu.dat")
        return {{"PC-1", 56, 1, 64}, {"PC-2", 48, 1, 56}};
    if (file == "cyfuni.dat")
        return {{"E", 48, 1, 32},
                {"P", 32, 1, 32},
                {"S1", 64, 0, 15},
                {"S2", 64, 0, 15},
                {"S3", 64, 0, 15},
                {"S4", 64, 0, 15},
                {"S5", 64, 0, 15},
                {"S6", 64, 0, 15},
                {"S7", 64, 0, 15},
                {"S8", 64, 0, 15},
                bits};
    throw std::invalid_argument(file);
}

bool white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string simplereading(const std::string &file, const std::string &bytes,
                          std::vector<int> *values)
{
    // The bytes the reader may look at: the first MiB and one more, which tells whether
    // an integer ends at the MiB's last byte. Needing a byte after them is a problem.
    const size_t mib = 1 << 20;
    const std::string seen = bytes.substr(0, mib + 1);
    const bool longer = bytes.size() > mib;
    values->clear();
    size_t at = 0;
    int before = 0;  // integers of the tables before this one
    for (const tablepart &t : layout(file)) {
        std::vector<long> table;
        // The message for entry n of this table; an earlier entry out of range comes first.
        auto damaged = [&](size_t n, const std::string &why) {
            values->clear();
            std::string what = why;
            for (size_t j = 0; j < table.size() && j + 1 < n; j++)
                if (table[j] < t.lo || table[j] > t.hi) {
                    n = j + 1;
                    what = "is " + std::to_string(table[j]) + ", not within " +
                           std::to_string(t.lo) + " and " + std::to_string(t.hi);
                    break;
                }
            return "File " + file + " is damaged: integer " + std::to_string(before + n) +
                   " (entry " + std::to_string(n) + " of " + t.name + ") " + what + "\n";
        };
        const std::string beyond = "is beyond the first 1048576 bytes of the file";
        const std::string range =
            "not within " + std::to_string(t.lo) + " and " + std::to_string(t.hi);
        for (size_t n = 1; n <= static_cast<size_t>(t.count); n++) {
            while (at < seen.size() && white(seen[at]))
                at++;
            if (at == seen.size())
                return damaged(n, longer ? beyond : "is missing");
            bool negative = seen[at] == '-';
            if (seen[at] == '+' || seen[at] == '-')
                at++;
            if (at == seen.size() && longer)
                return damaged(n, beyond);
            if (at == seen.size() || !digit(seen[at]))
                return damaged(n, "is not a decimal integer");
            long v = 0;
            for (; at < seen.size() && digit(seen[at]); at++)
                if ((v = v * 10 + (seen[at] - '0')) >= 1000000)
                    return damaged(n, "is out of range, " + range);
            if (at == seen.size() && longer)
                return damaged(n, beyond);
            table.push_back(negative ? -v : v);
        }
        for (size_t j = 0; j < table.size(); j++)
            if (table[j] < t.lo || table[j] > t.hi)
                return damaged(table.size() + 1, "");
        values->insert(values->end(), table.begin(), table.end());
        before += t.count;
    }
    return "";
}

std::string enginereading(const std::string &file, std::vector<int> *values)
{
    glerror err = {};
    destables e;
    int ok = 0;
    values->clear();
    // A digit table in file order: value by value, each value's bits from the most significant.
    auto patterns = [values](const gl4_16array bin) {
        for (int v = 0; v < 16; v++)
            for (int t = 0; t < 4; t++)
                values->push_back(bin[t][v]);
    };
    if (file == "hex.dat") {
        gl4_16array hexinbin;
        if ((ok = hexread(nullptr, hexinbin, &err)))
            patterns(hexinbin);
    } else if (file == "desinp.dat") {
        if ((ok = desread(nullptr, e.ip, e.ipinverse, &err))) {
            values->insert(values->end(), e.ip, e.ip + 64);
            values->insert(values->end(), e.ipinverse, e.ipinverse + 64);
        }
    } else if (file == "ksinpu.dat") {
        if ((ok = ksread(nullptr, e.pc1, e.pc2, &err))) {
            values->insert(values->end(), e.pc1, e.pc1 + 56);
            values->insert(values->end(), e.pc2, e.pc2 + 48);
        }
    } else if (file == "cyfuni.dat") {
        if ((ok = cyread(nullptr, e.expansion, e.p, e.sboxes, e.forms, &err))) {
            values->insert(values->end(), e.expansion, e.expansion + 48);
            values->insert(values->end(), e.p, e.p + 32);
            // S1 to S8, row by row, entry (box b, row r, column c) in is[c][r][b].
            for (int b = 0; b < 8; b++)
                for (int r = 0; r < 4; r++)
                    for (int c = 0; c < 16; c++)
                        values->push_back(e.sboxes[c][r][b]);
            patterns(e.forms);
        }
    } else {
        throw std::invalid_argument(file);
    }
    if (ok)
        return "";
    char text[256];
    glmessage(&err, text, sizeof text);
    return text;
}
