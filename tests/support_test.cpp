// The tests' support library itself: what a failure message shows of a run, the checks
// of an output, and a missing program under DES_REQUIRE_TOOLS=1.
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "checks.h"
#include "process.h"

namespace {

TEST(Support, ARunShowsItsStatusAndBothStreams)
{
    runresult r = {"out\n\033[2J", "err\r\n", 3};
    EXPECT_EQ(describe(r), "exit status 3\n--- standard output (8 bytes)\nout\n\\x1b[2J\n"
                           "--- standard error (5 bytes)\nerr\\x0d\n\n---");
    std::ostringstream s;
    s << r;
    EXPECT_EQ(s.str(), describe(r));
    runresult cipher = runtool("cipher", {}, bindir(), "0123456789abcdef\n133457799bbcdff1\n");
    EXPECT_EQ(cipher.status, 0) << cipher;
    EXPECT_NE(cipher.out.find("Cipher hex: 8   5   e   8"), std::string::npos) << cipher;
}

TEST(Support, LinesBeyond80ColumnsFail)
{
    fits80(std::string(80, 'x') + "\r\n" + std::string(40, 'y'), "80 columns");
    std::string e80;
    for (int i = 0; i < 80; i++)
        e80 += "\xc3\xa9";
    fits80(e80 + "\n", "80 two-byte characters");
    EXPECT_NONFATAL_FAILURE(fits80("short\n" + std::string(81, 'x') + "\n", "81 columns"),
                            "81 columns");
}

TEST(Support, LineEndsAndJson)
{
    EXPECT_EQ(crlf("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(lf("a\r\nb\r\r\n\r"), "a\nb\r\n\r");
    EXPECT_EQ(lf(crlf("x\n\ny")), "x\n\ny");
    if (!tool(DES_PYTHON, "python3 (Debian package python3)"))
        return;
    EXPECT_EQ(jsonquery("{\"a\": [1, 2, 3], \"b\": \"\\u00e9\"}", "sum(j['a']), len(j['b'])"),
              "6 1");
}

// A missing program fails the test under DES_REQUIRE_TOOLS=1, as in CI.
TEST(Support, AMissingProgramFailsWhereItIsRequired)
{
    const char *before = std::getenv("DES_REQUIRE_TOOLS");
    std::string saved = before != nullptr ? before : "";
    setenv("DES_REQUIRE_TOOLS", "1", 1);
    EXPECT_FATAL_FAILURE((void)tool("", "a program"),
                         "a program was not found, and DES_REQUIRE_TOOLS=1 requires it");
    EXPECT_TRUE(tool("/bin/sh", "sh"));
    if (before != nullptr)
        setenv("DES_REQUIRE_TOOLS", saved.c_str(), 1);
    else
        unsetenv("DES_REQUIRE_TOOLS");
}

}  // namespace
