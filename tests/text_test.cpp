// txtenc and txtdec as processes: ASCII entry, its hexadecimal echo and the character line.
#include <string>

#include <gtest/gtest.h>

#include "process.h"

namespace {

// What an ASCII entry becomes: the hexadecimal echo of block and key.
TEST(AsciiEntry, EchoShowsEveryByteOfTheField)
{
    struct echocase {
        const char *what;
        std::string input;
        std::string block, key;  // the echoes
        std::string notes;       // between the entry's line break and the block's echo
    };
    const echocase cases[] = {
        {"a short entry: the bytes, a zero byte, the '0' fill", "abc\nk\n", "6162630030303030",
         "6b00303030303030", ""},
        {"bytes from 0x80 up (a typed e-acute is c3 a9)", "\xc3\xa9\n\xff\x80\n",
         "c3a9003030303030", "ff80003030303030", ""},
        {"upper-case letters are ordinary characters", "ABCDEFGH\nKEY\n", "4142434445464748",
         "4b45590030303030", ""},
        {"input at its end from the start", "", "3030303030303030", "3030303030303030", ""},
        {"an overlong entry keeps 8 and does not spill into the key", "abcdefghijk\nkey12345\n",
         "6162636465666768", "6b65793132333435", "Note: only the first 8 bytes are used.\n"},
        {"five e-acute are ten bytes", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\nk\n",
         "c3a9c3a9c3a9c3a9", "6b00303030303030", "Note: only the first 8 bytes are used.\n"},
    };
    for (const echocase &c : cases) {
        runresult r = runprogram("txtenc", c.input);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r;
        EXPECT_NE(r.out.find("00000000\r\n" + c.notes + "Text hex:   " + c.block + " \n"),
                  std::string::npos)
            << c.what << "\n"
            << r;
        EXPECT_EQ(after(r.out, "Text bin:   "), bits(c.block)) << c.what;
        EXPECT_EQ(after(r.out, "Key hex:   "), c.key + " ") << c.what;
        EXPECT_EQ(after(r.out, "Key bin:   "), bits(c.key)) << c.what;
    }
}

// txtdec shows what txtenc (or cipher, for bytes txtenc cannot take) encrypted; bytes
// that are not printable ASCII as '.', so that no control byte reaches the terminal.
TEST(TextPrograms, TxtdecShowsBackWhatWasEncrypted)
{
    struct roundtrip {
        std::string text;  // typed into txtenc, or in hexadecimal into cipher when `hex`
        bool hex;
        std::string line;    // txtdec's character line after the label
        std::string digits;  // txtdec's result digits
    };
    const roundtrip cases[] = {
        {"abcdefgh", false, "a b c d e f g h ", "6162636465666768"},
        {"abc", false, "a b c . 0 0 0 0 ", "6162630030303030"},
        {"\x1b[2J\x1b"
         "c",
         false, ". [ 2 J . c . 0 ", "1b5b324a1b630030"},
        {"\x7f\x80\xff\x01~!", false, ". . . . ~ ! . 0 ", "7f80ff017e210030"},
        {"6120622063206420", true, "a   b   c   d   ", "6120622063206420"},  // blanks stay blanks
    };
    const std::string key = "Sesame!", keyhex = "536573616d652100";  // and the zero byte
    for (const roundtrip &c : cases) {
        runresult e = c.hex ? runprogram("cipher", c.text + "\n" + keyhex + "\n")
                            : runprogram("txtenc", c.text + "\n" + key + "\n");
        std::string printed = digits(after(e.out, "Cipher hex: "));
        ASSERT_EQ(printed.size(), 16u);
        runresult d = runprogram("txtdec", printed + "\n" + key + "\n");
        EXPECT_EQ(d.status, 0) << d;
        EXPECT_EQ(after(d.out, "Decipher ASCII: "), c.line) << e << "\n" << d;
        EXPECT_EQ(digits(after(d.out, "DeCipher hex: ")), c.digits) << e << "\n" << d;
        for (char b : d.out)
            ASSERT_TRUE(b == '\n' || b == '\r' || (b >= 0x20 && b <= 0x7e))
                << "byte " << static_cast<int>(static_cast<unsigned char>(b))
                << " reached the output";
    }
}

TEST(Txtdec, BlockEntryIsReadAsInTheHexadecimalPrograms)
{
    runresult r = runprogram("txtdec", "2040B4EE44344937ff\nkey12345\n");
    EXPECT_NE(r.out.find("0000000000000000\rNote: only the first 16 characters are used.\n"
                         "Text bin:   " +
                         bits("2040b4ee44344937")),
              std::string::npos)
        << r.out;
    EXPECT_EQ(after(r.out, "Decipher ASCII: "), "a b c d e f g h ");
}

}  // namespace
