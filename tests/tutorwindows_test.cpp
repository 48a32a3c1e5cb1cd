// destrace.exe (mingw-w64 cross build) under wine against destrace on POSIX: a worksheet
// is read as bytes, so a Ctrl-Z byte in it is a line that cannot be read, as on POSIX,
// and the values after it are checked. Skipped, and said so, where mingw-w64 or wine is
// missing.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checks.h"
#include "process.h"

namespace {

class TutorWindows : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!tool(DES_WINDOWS_BIN_DIR, "mingw-w64 (Debian package g++-mingw-w64-x86-64-posix)") ||
            !tool(DES_WINE, "wine (Debian package wine64)"))
            return;
        setenv("WINEPREFIX", DES_WINEPREFIX, 1);
        setenv("WINEDEBUG", "-all", 1);
    }
};

// A Ctrl-Z byte on the second line, a wrong R1 after it: on Windows as on POSIX, from a
// file and from standard input.
TEST_F(TutorWindows, ACtrlZByteInAWorksheetIsAByte)
{
    tempdir dir;
    copytables(dir.path);
    const std::string sheet = "L0 = cc00ccff\r\nR0 = f0aa\x1a f0aa\r\nR1 = ef4a6545\r\n";
    writefile(dir.path + "/sheet.txt", sheet);
    const std::vector<std::string> args = {"--check", "sheet.txt", "0123456789abcdef",
                                           "133457799bbcdff1"};
    std::vector<std::string> windows = {DES_WINE,
                                        std::string(DES_WINDOWS_BIN_DIR) + "/destrace.exe"};
    windows.insert(windows.end(), args.begin(), args.end());
    std::vector<std::string> posix = {bindir() + "/destrace"};
    posix.insert(posix.end(), args.begin(), args.end());
    runresult w = runcommand(windows, "", dir.path), p = runcommand(posix, "", dir.path);
    EXPECT_EQ(p.status, 3);
    EXPECT_NE(p.out.find("  line 2: R0: a control character is not a hexadecimal or binary "
                         "digit\n"),
              std::string::npos)
        << p.out;
    EXPECT_NE(p.out.find("R1          wrong (line 3)\n"), std::string::npos) << p.out;
    EXPECT_EQ(w.status, p.status);
    EXPECT_EQ(lf(w.out), p.out);
    windows[3] = "-";
    runresult fromstdin = runcommand(windows, sheet, dir.path);
    EXPECT_EQ(fromstdin.status, 3);
    EXPECT_NE(lf(fromstdin.out).find("R1          wrong (line 3)\n"), std::string::npos)
        << fromstdin.out;
}

}  // namespace
