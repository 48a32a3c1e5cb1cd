// The Windows programs (mingw-w64 cross build) under wine, standard input from a pipe,
// against the POSIX programs: same transcripts once CRLF is read as LF, the same
// failure for a missing table file, and a round trip. Skipped, and said so, where
// mingw-w64 or wine is missing.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "checks.h"
#include "process.h"

namespace {

class Windows : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!tool(DES_WINDOWS_BIN_DIR, "mingw-w64 (Debian package g++-mingw-w64-x86-64-posix)") ||
            !tool(DES_WINE, "wine (Debian package wine64)"))
            return;
        // A wine prefix of the build's own; wine makes it on first use.
        setenv("WINEPREFIX", DES_WINEPREFIX, 1);
        // Wine's own errors only, on standard error, where a failure message shows them.
        setenv("WINEDEBUG", "-all,err+all", 1);
    }

    // Run NAME.exe under wine in dir, with input on standard input and the arguments.
    static runresult run(const std::string &program, const std::string &input,
                         const std::string &dir = DES_WINDOWS_BIN_DIR,
                         const std::vector<std::string> &args = {})
    {
        std::vector<std::string> argv = {DES_WINE,
                                         std::string(DES_WINDOWS_BIN_DIR) + "/" + program + ".exe"};
        argv.insert(argv.end(), args.begin(), args.end());
        return runcommand(argv, input, dir);
    }
};

TEST_F(Windows, TranscriptsEqualThePosixOnes)
{
    const struct {
        const char *program;
        const char *input;
    } runs[] = {{"cipher", "0123456789abcdef\n133457799bbcdff1\n"},
                {"decipher", "85e813540f0ab405\n133457799bbcdff1\n"},
                {"txtenc", "abc\nkey12345\n"},
                {"txtdec", "2040b4ee44344937 key12345\n"}};
    for (const auto &r : runs) {
        runresult windows = run(r.program, r.input);
        runresult posix = runprogram(r.program, r.input);
        EXPECT_EQ(windows.status, 0) << r.program << "\n" << windows;
        EXPECT_NE(windows.out.find("\r\n"), std::string::npos) << "text mode writes CR LF\n"
                                                               << windows;
        EXPECT_EQ(lf(windows.out), posix.out) << r.program << "\n" << windows;
    }
}

TEST_F(Windows, DestraceTracesAsOnPosix)
{
    const std::vector<std::string> args = {"-d", "85e813540f0ab405", "133457799bbcdff1"};
    runresult windows = run("destrace", "", DES_WINDOWS_BIN_DIR, args);
    runresult posix = runtool("destrace", args);
    EXPECT_EQ(windows.status, 0) << windows;
    EXPECT_EQ(lf(windows.out), posix.out) << windows;
    EXPECT_NE(posix.out.find("Plaintext  0123456789abcdef"), std::string::npos);
}

// desprobe.exe: the report desprobe gives, its samples measured on threads as on POSIX,
// and exit status 3 for tables under which decryption does not invert encryption.
TEST_F(Windows, DesprobeReportsAsOnPosix)
{
    const std::vector<std::string> args = {"--samples", "300"};
    runresult windows = run("desprobe", "", DES_WINDOWS_BIN_DIR, args);
    runresult posix = runtool("desprobe", args);
    EXPECT_EQ(windows.status, 0) << windows;
    // From the first section on: the heading names the folder as each system does, and
    // wraps where that name makes it.
    const std::string first = "\n1. Against the standard's tables";
    std::string w = lf(windows.out);
    ASSERT_NE(w.find(first), std::string::npos) << w;
    ASSERT_NE(posix.out.find(first), std::string::npos) << posix.out;
    EXPECT_EQ(w.substr(w.find(first)), posix.out.substr(posix.out.find(first)));
    tempdir dir;
    copytables(dir.path);
    writefile(dir.path + "/desinp.dat", "50 58 " + readfile(tabledir() + "/desinp.dat").substr(6));
    runresult broken = run("desprobe", "", dir.path, args);
    EXPECT_EQ(broken.status, 3) << broken;
    EXPECT_NE(lf(broken.out).find("Decryption does not invert encryption: inverse IP is not the"),
              std::string::npos)
        << broken;
}

// hex.dat with CR LF line ends and its last integer, "1", at byte `last` of the file
// (counted from 1), after a run of CR LF.
std::string crlfhex(size_t last)
{
    std::vector<std::string> tokens = tabletokens("hex.dat");
    std::string content;
    for (size_t i = 0; i + 1 < tokens.size(); i++)
        content += tokens[i] + "\r\n";
    if ((last - 1 - content.size()) % 2)
        content += " ";
    while (content.size() < last - 1)
        content += "\r\n";
    return content + "1";
}

// A table file that is missing, a directory, endless, opens but cannot be read, or
// stands at the end of the first MiB (counted in the file's own bytes, CR LF as two):
// the same message and status as on POSIX.
TEST_F(Windows, TableFileThatCannotBeReadGivesTheMessageAndStatus1)
{
    const struct {
        const char *file;
        const char *as;       // "" missing, "dir" a directory, or a device to link to
        std::string content;  // or what the file holds
        int status;
        std::string tail;  // how the output ends
    } cases[] = {
        {"hex.dat", "", "", 1, "File hex.dat can't be opened"},
        {"cyfuni.dat", "", "", 1, "Ciphering is running...File cyfuni.dat can't be opened"},
        {"hex.dat", "dir", "", 1, "File hex.dat can't be opened"},
        {"desinp.dat", "/dev/zero", "", 1,
         "File desinp.dat is damaged: integer 1 (entry 1 of IP) is not a decimal integer\r\n"},
        {"ksinpu.dat", "/proc/self/mem", "", 1,
         "Ciphering is running...File ksinpu.dat can't be opened"},
        {"hex.dat", "", crlfhex(1048576), 0, "Press ENTER\r\n"},
        {"hex.dat", "", crlfhex(1048577), 1,
         "File hex.dat is damaged: integer 64 (entry 64 of the bit patterns) is beyond the "
         "first 1048576 bytes of the file\r\n"},
    };
    for (const auto &c : cases) {
        tempdir dir;
        copytables(dir.path, c.file);
        std::string path = dir.path + "/" + c.file, as = c.as;
        if (!c.content.empty()) {
            writefile(path, c.content);
        } else if (as == "dir") {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        } else if (!as.empty()) {
            ASSERT_EQ(symlink(c.as, path.c_str()), 0);
        }
        std::string what = std::string(c.file) + " " + as + " " + std::to_string(c.content.size());
        runresult r = run("cipher", "0123456789abcdef\n133457799bbcdff1\n", dir.path);
        EXPECT_EQ(r.status, c.status) << what << "\n" << r;
        ASSERT_GE(r.out.size(), c.tail.size()) << what << "\n" << r;
        EXPECT_EQ(r.out.substr(r.out.size() - c.tail.size()), c.tail) << what << "\n" << r;
    }
}

TEST_F(Windows, DecipherGivesBackWhatCipherEncrypted)
{
    const std::string block = "8787878787878787", key = "0e329232ea6d0d73";
    runresult c = run("cipher", block + "\n" + key + "\n");
    std::string printed = digits(after(lf(c.out), "Cipher hex: "));
    // The SP 800-20 example: 8787... under 0E32... gives 0.
    EXPECT_EQ(printed, "0000000000000000") << c;
    runresult d = run("decipher", printed + "\n" + key + "\n");
    EXPECT_EQ(digits(after(lf(d.out), "DeCipher hex: ")), block) << d;
    EXPECT_EQ(d.status, 0) << d;
}

// The Windows programs are built again whenever a source they are made from changes:
// each .exe is newer than every file of the libraries' folders and than its own main.
TEST_F(Windows, ProgramsAreBuiltFromTheSourcesAsTheyAre)
{
    namespace fs = std::filesystem;
    const std::string root = DES_SOURCE_DIR;
    // The newest of the files of `folder`, into newest and its path.
    fs::file_time_type newest = fs::file_time_type::min();
    std::string newestpath;
    auto take = [&](const fs::path &f) {
        if (fs::is_regular_file(f) && fs::last_write_time(f) > newest) {
            newest = fs::last_write_time(f);
            newestpath = f.string();
        }
    };
    for (const char *folder :
         {"engine", "common", "dialogue", "analysis", "tutor", "reports", "attack"})
        for (const auto &f : fs::recursive_directory_iterator(root + "/" + folder))
            take(f.path());
    const fs::file_time_type libraries = newest;
    const std::string librariespath = newestpath;
    for (const char *program :
         {"cipher", "decipher", "txtenc", "txtdec", "destrace", "desprobe", "desattack"}) {
        newest = libraries;
        newestpath = librariespath;
        take(root + "/programs/" + program + ".cpp");
        fs::path exe = std::string(DES_WINDOWS_BIN_DIR) + "/" + program + ".exe";
        ASSERT_TRUE(fs::exists(exe)) << exe;
        EXPECT_GE(fs::last_write_time(exe), newest)
            << exe << " is older than " << newestpath << ": the Windows build ran old programs";
    }
}

}  // namespace
