// The fuzzing corpus replayed: every input that the fuzzers keep, run through the real
// programs, ends the dialogue normally or with the damaged-file message, never otherwise.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "process.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs(const std::string &target)
{
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(fs::path(DES_CORPUS_DIR) / target))
        files.push_back(entry.path());
    EXPECT_FALSE(files.empty()) << target;
    return files;
}

TEST(Corpus, StandardInputOfEachProgram)
{
    for (std::string program : {"cipher", "decipher", "txtenc", "txtdec"})
        for (const fs::path &input : inputs(program)) {
            runresult r = runprogram(program, readfile(input.string()));
            EXPECT_EQ(r.status, 0) << input << "\n" << r;
            ASSERT_GE(r.out.size(), 12u) << input << "\n" << r;
            EXPECT_EQ(r.out.substr(r.out.size() - 12), "Press ENTER\n") << input << "\n" << r;
        }
}

TEST(Corpus, ContentOfEachTableFile)
{
    const std::vector<std::string> all = {"ksinpu.dat", "cyfuni.dat", "desinp.dat", "hex.dat"};
    for (const std::string &table : all)
        for (const fs::path &input : inputs(table)) {
            tempdir dir;
            copytables(dir.path);
            writefile(dir.path + "/" + table, readfile(input.string()));
            runresult r = runprogram("cipher", "", dir.path);
            if (r.status == 1)
                EXPECT_NE(r.out.find("File " + table + " is damaged: "), std::string::npos)
                    << input << "\n"
                    << r;
            else
                EXPECT_EQ(r.status, 0) << input << "\n" << r;
        }
}

}  // namespace
