// The table reader in-process: damaged files, the first MiB from both sides, endless
// files, and the reader against a simple reading of the same bytes.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "des.h"
#include "process.h"
#include "tablereading.h"

namespace {

const std::vector<std::string> tablefiles = {"hex.dat", "desinp.dat", "ksinpu.dat", "cyfuni.dat"};

// The working directory for the readers: a fresh folder, left again at the end.
struct tablefolder : tempdir {
    std::string back;
    tablefolder()
    {
        char here[4096];
        if (getcwd(here, sizeof here) == nullptr || chdir(path.c_str()) != 0)
            throw std::runtime_error("chdir");
        back = here;
    }
    ~tablefolder() { EXPECT_EQ(chdir(back.c_str()), 0); }
    tablefolder(const tablefolder &) = delete;
    tablefolder &operator=(const tablefolder &) = delete;
};

// The integers of a shipped table file, one per line, with entry `entry` (from 1)
// replaced by `token`.
std::string edited(const std::string &file, int entry, const std::string &token)
{
    std::vector<std::string> tokens = tabletokens(file);
    tokens.at(static_cast<size_t>(entry - 1)) = token;
    std::string content;
    for (const std::string &t : tokens)
        content += t + "\n";
    return content;
}

// The first `keep` integers of a shipped table file, one per line.
std::string cut(const std::string &file, size_t keep)
{
    std::vector<std::string> tokens = tabletokens(file);
    tokens.resize(keep);
    std::string content;
    for (const std::string &t : tokens)
        content += t + "\n";
    return content;
}

// hex.dat with its last integer, "1", moved to byte `last` (counted from 1) by blanks
// before it, then `tail`.
std::string lastat(size_t last, const std::string &tail)
{
    std::string content = cut("hex.dat", 63);
    content += std::string(last - 1 - content.size(), ' ');
    return content + "1" + tail;
}

std::string damaged(const std::string &file, const std::string &why)
{
    return "File " + file + " is damaged: " + why + "\n";
}

// Damaged files: the message names the file, the integer and its entry; the first
// problem in the file is the one reported. The simple reading says the same.
TEST(TableReader, DamagedFileIsReportedAtItsFirstProblem)
{
    const std::string beyond = "is beyond the first 1048576 bytes of the file";
    struct damagecase {
        std::string file;
        std::string content;
        std::string why;  // after "File NAME is damaged: "; "" when the file is read
    };
    const damagecase cases[] = {
        {"hex.dat", cut("hex.dat", 63), "integer 64 (entry 64 of the bit patterns) is missing"},
        {"hex.dat", edited("hex.dat", 6, "2"),
         "integer 6 (entry 6 of the bit patterns) is 2, not within 0 and 1"},
        {"desinp.dat", edited("desinp.dat", 1, "65"),
         "integer 1 (entry 1 of IP) is 65, not within 1 and 64"},
        {"desinp.dat", edited("desinp.dat", 3, "0 x"),
         "integer 3 (entry 3 of IP) is 0, not within 1 and 64"},
        {"desinp.dat", edited("desinp.dat", 3, "0 1000000"),
         "integer 3 (entry 3 of IP) is 0, not within 1 and 64"},
        {"desinp.dat", edited("desinp.dat", 70, "x7"),
         "integer 70 (entry 6 of inverse IP) is not a decimal integer"},
        {"desinp.dat", edited("desinp.dat", 128, "+"),
         "integer 128 (entry 64 of inverse IP) is not a decimal integer"},
        {"desinp.dat", "", "integer 1 (entry 1 of IP) is missing"},
        {"ksinpu.dat", edited("ksinpu.dat", 3, "0"),
         "integer 3 (entry 3 of PC-1) is 0, not within 1 and 64"},
        {"ksinpu.dat", edited("ksinpu.dat", 60, "57"),
         "integer 60 (entry 4 of PC-2) is 57, not within 1 and 56"},
        // A number ends at the first byte that is not a digit; the next one starts there.
        {"ksinpu.dat", edited("ksinpu.dat", 10, "12abc"),
         "integer 11 (entry 11 of PC-1) is not a decimal integer"},
        {"ksinpu.dat", edited("ksinpu.dat", 56, "4-1"),
         "integer 57 (entry 1 of PC-2) is -1, not within 1 and 56"},
        {"cyfuni.dat", edited("cyfuni.dat", 48, "33"),
         "integer 48 (entry 48 of E) is 33, not within 1 and 32"},
        {"cyfuni.dat", edited("cyfuni.dat", 49, "-16"),
         "integer 49 (entry 1 of P) is -16, not within 1 and 32"},
        {"cyfuni.dat", edited("cyfuni.dat", 81, "16"),
         "integer 81 (entry 1 of S1) is 16, not within 0 and 15"},
        {"cyfuni.dat", edited("cyfuni.dat", 592, "99999999999999999999"),
         "integer 592 (entry 64 of S8) is out of range, not within 0 and 15"},
        {"cyfuni.dat", edited("cyfuni.dat", 400, "1.5"),
         "integer 401 (entry 1 of S6) is not a decimal integer"},
        {"cyfuni.dat", edited("cyfuni.dat", 500, "4294967310"),  // 2^32 + 14: no wrap to 14
         "integer 500 (entry 36 of S7) is out of range, not within 0 and 15"},
        {"cyfuni.dat", edited("cyfuni.dat", 656, "-"),
         "integer 656 (entry 64 of the bit patterns) is not a decimal integer"},
        {"cyfuni.dat", cut("cyfuni.dat", 600),
         "integer 601 (entry 9 of the bit patterns) is missing"},
        {"cyfuni.dat", edited("cyfuni.dat", 656, std::string("1\0", 2)), ""},
        {"cyfuni.dat", edited("cyfuni.dat", 655, std::string("\0", 1)),
         "integer 655 (entry 63 of the bit patterns) is not a decimal integer"},
        // The integers must end within the first 1048576 bytes, the last of them included.
        {"hex.dat", lastat(1048576, ""), ""},
        {"hex.dat", lastat(1048576, "\n0 1 text"), ""},
        {"hex.dat", lastat(1048576, std::string(3000, ' ')), ""},
        {"hex.dat", lastat(1048575, "0"),
         "integer 64 (entry 64 of the bit patterns) is 10, not within 0 and 1"},
        {"hex.dat", lastat(1048577, ""), "integer 64 (entry 64 of the bit patterns) " + beyond},
        {"hex.dat", lastat(1048576, "1"), "integer 64 (entry 64 of the bit patterns) " + beyond},
        {"hex.dat", lastat(1048577, "\n"), "integer 64 (entry 64 of the bit patterns) " + beyond},
        // Endless runs of blanks or zeros end at the first MiB.
        {"desinp.dat", std::string(2 << 20, ' '), "integer 1 (entry 1 of IP) " + beyond},
        {"hex.dat", std::string(2 << 20, '0'), "integer 1 (entry 1 of the bit patterns) " + beyond},
    };
    for (const damagecase &c : cases) {
        std::string what = c.why.empty() ? c.file + " read" : c.why;
        tablefolder dir;
        writefile(c.file, c.content);
        std::vector<int> values, simple;
        std::string expected = c.why.empty() ? "" : damaged(c.file, c.why);
        EXPECT_EQ(enginereading(c.file, &values), expected) << what;
        EXPECT_EQ(simplereading(c.file, c.content, &simple), expected) << what;
        EXPECT_EQ(values, simple) << what;
    }
}

// Endless devices are answered at once: at the first byte that is not white space or a
// digit. A file that opens but cannot be read is one that can't be opened.
TEST(TableReader, DevicesAndFoldersAsTableFiles)
{
    const struct {
        std::string file;
        std::string as;  // a path to link to, or "folder"
        std::string message;
    } cases[] = {
        {"hex.dat", "/dev/zero",
         damaged("hex.dat", "integer 1 (entry 1 of the bit patterns) is not a decimal integer")},
        {"desinp.dat", "/dev/zero",
         damaged("desinp.dat", "integer 1 (entry 1 of IP) is not a decimal integer")},
        {"ksinpu.dat", "/dev/zero",
         damaged("ksinpu.dat", "integer 1 (entry 1 of PC-1) is not a decimal integer")},
        {"cyfuni.dat", "/dev/zero",
         damaged("cyfuni.dat", "integer 1 (entry 1 of E) is not a decimal integer")},
        {"hex.dat", "/dev/null",
         damaged("hex.dat", "integer 1 (entry 1 of the bit patterns) is missing")},
        {"cyfuni.dat", "folder", "File cyfuni.dat can't be opened"},
        {"ksinpu.dat", "/proc/self/mem", "File ksinpu.dat can't be opened"},
        {"desinp.dat", "/nonexistent/desinp.dat", "File desinp.dat can't be opened"},
    };
    for (const auto &c : cases) {
        tablefolder dir;
        if (c.as == "folder") {
            ASSERT_EQ(mkdir(c.file.c_str(), 0755), 0);
        } else {
            ASSERT_EQ(symlink(c.as.c_str(), c.file.c_str()), 0);
        }
        auto start = std::chrono::steady_clock::now();
        std::vector<int> values;
        EXPECT_EQ(enginereading(c.file, &values), c.message) << c.as;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.as;
    }
}

// A named pipe (FIFO) is read as a file once something writes to it.
TEST(TableReader, ANamedPipeIsReadOnceSomethingWritesToIt)
{
    tablefolder dir;
    ASSERT_EQ(mkfifo("hex.dat", 0644), 0);
    std::string shipped = readfile(tabledir() + "/hex.dat");
    std::thread writer([&shipped] { writefile("hex.dat", shipped); });
    std::vector<int> values, simple;
    EXPECT_EQ(enginereading("hex.dat", &values), "");
    writer.join();
    EXPECT_EQ(simplereading("hex.dat", shipped, &simple), "");
    EXPECT_EQ(values, simple);
}

// The reader and the simple reading on the same bytes, for each of the four files.
void agree(const std::string &bytes, const std::string &what)
{
    for (const std::string &file : tablefiles) {
        writefile(file, bytes);
        std::vector<int> values, simple;
        std::string expected = simplereading(file, bytes, &simple);
        ASSERT_EQ(enginereading(file, &values), expected) << file << ": " << what;
        ASSERT_EQ(values, simple) << file << ": " << what;
    }
}

// The reader against the simple reading, on random files of likely and unlikely
// tokens, some long enough that integers stand across the reader's 2048-byte pieces,
// and on integers at every byte around the pieces' borders and the MiB's end.
TEST(TableReader, ReaderAgreesWithASimpleReading)
{
    const std::vector<std::string> tokens = {"0",
                                             "1",
                                             "1",
                                             "0",
                                             "01",
                                             "+1",
                                             "-0",
                                             "00",
                                             "2",
                                             "-1",
                                             "10",
                                             "x",
                                             "-",
                                             "+",
                                             "1#",
                                             "0.",
                                             "7",
                                             "999999",
                                             "1000000",
                                             "0000000000001",
                                             "99999999999999999999",
                                             "15",
                                             "64",
                                             "4294967297"};
    const std::vector<std::string> blanks = {" ", " ", "\n", "\t", "  \r\n", "\v\f", ""};
    tablefolder dir;
    const std::vector<std::string> edges = {"01", "+1", "-0", "0000000000001",
                                            "10", "+",  "1x", "7 "};
    for (size_t border : {2048, 4096, 1 << 20})
        for (size_t start = border - 3; start <= border + 1; start++)
            for (const std::string &token : edges) {
                std::string file = "0 1 ";
                file += std::string(start - file.size(), ' ') + token;
                for (int t = 0; t < 700; t++)
                    file += " 1";
                agree(file, token + " at byte " + std::to_string(start + 1));
            }
    std::mt19937 random(2026);
    for (int i = 0; i < 400; i++) {
        std::string file;
        size_t n = 40 + random() % 700;
        bool wide = i % 3 == 0;  // white space enough to cross pieces
        for (size_t t = 0; t < n; t++) {
            file += tokens[random() % (random() % 16 ? 4 : tokens.size())];
            file += wide && random() % 8 == 0 ? std::string(500 + random() % 3000, ' ')
                                              : blanks[random() % blanks.size()];
        }
        agree(file, "random file " + std::to_string(i));
    }
}

// The seeds of the reader's fuzz target, read both ways.
TEST(TableReader, FuzzCorpusReadsAsTheSimpleReadingSays)
{
    tablefolder dir;
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(DES_CORPUS_DIR "/reader")) {
        agree(readfile(entry.path().string()), entry.path().string());
        seeds++;
    }
    EXPECT_GT(seeds, 0);
}

}  // namespace

// A folder by name: its files read with one separator between folder and name, whether
// or not the folder's name ends in one; a path too long for a message's room is a file
// that cannot be opened, named as far as it fits.
TEST(TableReader, TheFilesOfAFolder)
{
    tempdir dir;
    copytables(dir.path);
    destables t, here;
    glerror err;
    ASSERT_TRUE(tablesread(bindir().c_str(), &here, &err)) << err.file;
    for (const std::string &folder : {dir.path, dir.path + "/", dir.path + "//"}) {
        ASSERT_TRUE(tablesread(folder.c_str(), &t, &err)) << folder << ": " << err.file;
        EXPECT_EQ(std::memcmp(&t, &here, sizeof t), 0) << folder;
    }
    writefile(dir.path + "/ksinpu.dat", "57 x");
    EXPECT_FALSE(tablesread(dir.path.c_str(), &t, &err));
    char text[glmessagesize];
    glmessage(&err, text, sizeof text);
    EXPECT_EQ(std::string(text), "File " + dir.path +
                                     "/ksinpu.dat is damaged: integer 2 (entry 2 of PC-1) is "
                                     "not a decimal integer\n");
    const std::string deep(5000, 'd');
    EXPECT_FALSE(tablesread(deep.c_str(), &t, &err));
    EXPECT_EQ(err.kind, tablecantopen);
    glmessage(&err, text, sizeof text);
    EXPECT_EQ(std::string(text), "File " + deep.substr(0, 4095) + " can't be opened");
    EXPECT_FALSE(tablesread("/nonexistent", &t, &err));
    glmessage(&err, text, sizeof text);
    EXPECT_EQ(std::string(text), "File /nonexistent/desinp.dat can't be opened");
}
