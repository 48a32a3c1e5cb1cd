// The four programs as processes, standard input from a pipe, no controlling terminal.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "entry.h"
#include "process.h"

namespace {

const std::string zeros16 = "0000000000000000";

// Each program's whole dialogue, byte for byte.
TEST(Programs, NormalRunTranscripts)
{
    struct transcript {
        const char *program;
        std::string input;
        std::string out;
    };
    // "abcdefgh" under the key "key12345" is 2040b4ee44344937 (OpenSSL: des-ecb, key
    // 6b65793132333435).
    // clang-format off
    const transcript cases[] = {
        {"cipher", "0123456789abcdef\n133457799bbcdff1\n",
         "\n*** PROGRAM CIPHER ***\n\n"
         "Type plaintext <16 hexadecimal characters [0..f] + ENTER>:\n"
         "Text hex: \n" + zeros16 + "\r"
         "Text bin:   " + bits("0123456789abcdef") + "\n\n"
         "Type Key <16 hexadecimal characters [0..f] + ENTER>:\n"
         "Key hex: \n" + zeros16 + "\r"
         "Key bin:    " + bits("133457799bbcdff1") + "\n\n"
         "Ciphering is running...Done.\n\n"
         "Cipher hex: " + spaced("85e813540f0ab405") + "\n"
         "Cipher bin: " + bits("85e813540f0ab405") + "\n\n"
         "Press ENTER\n"},
        {"decipher", "85e813540f0ab405\n133457799bbcdff1\n",
         "\n*** PROGRAM DECIPHER ***\n\n"
         "Type ciphertext <16 hexadecimal characters [0..f] + ENTER>:\n"
         "Text hex:  \n" + zeros16 + "\r"
         "Text bin:   " + bits("85e813540f0ab405") + "\n\n"
         "Type Key <16 hexadecimal characters [0..f] + ENTER>:\n"
         "Key hex:  \n" + zeros16 + "\r"
         "Key bin:    " + bits("133457799bbcdff1") + "\n\n"
         "DeCiphering is running...Done.\n\n"
         "DeCipher hex: " + spaced("0123456789abcdef") + "\n"
         "DeCipher bin: " + bits("0123456789abcdef") + "\n\n"
         "Press ENTER\n"},
        {"txtenc", "abcdefgh\nkey12345\n",
         "\n*** PROGRAM TXTENC ***\n\n"
         "Type plaintext <8 ASCII characters + ENTER>:\n"
         "Text ascii: \n00000000\r\n"
         "Text hex:   6162636465666768 \n"
         "Text bin:   " + bits("6162636465666768") + "\n\n"
         "Type Key <8 ASCII characters + ENTER>:\n"
         "Key ascii: \n00000000\r\n"
         "Key hex:   6b65793132333435 \n"
         "Key bin:   " + bits("6b65793132333435") + "\n\n"
         "Ciphering is running...Done.\n\n"
         "Cipher hex: " + spaced("2040b4ee44344937") + "\n"
         "Cipher bin: " + bits("2040b4ee44344937") + "\n\n"
         "Press ENTER\n"},
        {"txtdec", "2040b4ee44344937\nkey12345\n",
         "\n*** PROGRAM TXTDEC ***\n\n"
         "Type ciphertext <16 hexadecimal characters [0..f] + ENTER>:\n"
         "Text hex:  \n0000000000000000\r"
         "Text bin:   " + bits("2040b4ee44344937") + "\n\n"
         "Type Key <8 ASCII characters + ENTER>:\n"
         "Key ascii: \n00000000\r\n"
         "Key hex:    6b65793132333435\n"
         "Key bin:    " + bits("6b65793132333435") + "\n\n"
         "DeCiphering is running...Done.\n\n"
         "\nDecipher ASCII: a b c d e f g h \n"
         "DeCipher hex: " + spaced("6162636465666768") + "\n"
         "DeCipher bin: " + bits("6162636465666768") + "\n\n"
         "Press ENTER\n"},
    };
    // clang-format on
    for (const transcript &c : cases) {
        runresult r = runprogram(c.program, c.input);
        EXPECT_EQ(r.status, 0) << c.program << "\n" << r;
        EXPECT_EQ(r.err, "") << c.program << "\n" << r;
        EXPECT_EQ(r.out, c.out) << c.program;
    }
}

// How the hexadecimal entry is read: what the bits line shows and which notes stand before it.
TEST(HexEntry, WhatIsTypedAndWhatIsUsed)
{
    struct entrycase {
        const char *what;
        std::string input;
        std::string block;  // the hexadecimal digits the block bits line must show
        std::string key;
        std::string notes;  // the lines between the block entry and its bits line
    };
    const entrycase cases[] = {
        {"two words on the block line", "0123456789abcdef 133457799bbcdff1\n", "0123456789abcdef",
         "133457799bbcdff1", ""},
        {"input at its end from the start", "", zeros16, zeros16, ""},
        {"a short entry is extended with zero digits", "abc\n1\n", "abc0000000000000",
         "1000000000000000", ""},
        {"upper-case digits as the standard prints them", "0123456789ABCDEF\n133457799BBCDFF1\n",
         "0123456789abcdef", "133457799bbcdff1", ""},
        {"an overlong entry keeps 16 and drops the rest of the word",
         "0123456789abcdef0123\n133457799bbcdff1\n", "0123456789abcdef", "133457799bbcdff1",
         "Note: only the first 16 characters are used.\n"},
        {"one character that is no digit", "01234g6789abcdef\n1\n", "0123406789abcdef",
         "1000000000000000",
         "Note: the character at position 6 is not a hexadecimal digit and counts as 0.\n"},
        {"the last character is no digit", "0123456789abcdeg\n1\n", "0123456789abcde0",
         "1000000000000000",
         "Note: the character at position 16 is not a hexadecimal digit and counts as 0.\n"},
        {"several, and a typed zero byte", std::string("x1.3\0005", 6) + "\n1\n",
         "0103050000000000", "1000000000000000",
         "Note: the characters at positions 1, 3 and 5 are not hexadecimal digits and count as "
         "0.\n"},
        {"overlong with characters that are no digits", "zz23456789abcdefzzz\n1\n",
         "0023456789abcdef", "1000000000000000",
         "Note: only the first 16 characters are used.\n"
         "Note: the characters at positions 1 and 2 are not hexadecimal digits and count as "
         "0.\n"},
    };
    for (const entrycase &c : cases) {
        runresult r = runprogram("cipher", c.input);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r;
        EXPECT_NE(r.out.find(zeros16 + "\r" + c.notes + "Text bin:   " + bits(c.block) + "\n"),
                  std::string::npos)
            << c.what << "\n"
            << r;
        EXPECT_EQ(after(r.out, "Key bin:    "), bits(c.key)) << c.what;
        // The key prompt and its pre-filled field are printed even when the key was typed ahead.
        EXPECT_NE(r.out.find("Key hex: \n" + zeros16 + "\r"), std::string::npos) << c.what;
    }
}

// An entry never writes past its field and the zero byte after it, whatever is typed.
TEST(HexEntry, ReadingAWordStaysWithinItsField)
{
    struct wordcase {
        std::string input;
        std::string field;  // what the field holds afterwards, up to its zero byte
        int size;
        int longer;
    };
    const wordcase cases[] = {
        {"0123456789abcdef", "0123456789abcdef", 16, 0},
        {"  0123456789abcdef0 next", "0123456789abcdef", 16, 1},
        {"abc def", "abc", 16, 0},
        {"abcdefgh", "abcdefgh", 8, 0},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefgh", 8, 1},
    };
    for (const wordcase &c : cases) {
        char field[16 + 2];
        std::memset(field, '0', sizeof field);
        field[c.size + 1] = '#';  // a sentinel right after the field's zero byte
        std::string input = c.input;
        FILE *in = fmemopen(input.data(), input.size(), "r");
        ASSERT_NE(in, nullptr);
        int typed, longer;
        readword(in, field, c.size, &typed, &longer);
        std::fclose(in);
        EXPECT_EQ(std::string(field), c.field) << c.input;
        EXPECT_EQ(typed, static_cast<int>(c.field.size())) << c.input;
        EXPECT_EQ(longer, c.longer) << c.input;
        EXPECT_EQ(field[c.size + 1], '#') << c.input << ": written past the field";
    }
}

TEST(HexPrograms, DecipherGivesBackWhatCipherEncrypted)
{
    const std::string key = "0e329232ea6d0d73";
    for (std::string block : {"8787878787878787", "0000000000000000", "ffffffffffffffff"}) {
        runresult c = runprogram("cipher", block + "\n" + key + "\n");
        std::string printed = digits(after(c.out, "Cipher hex: "));
        ASSERT_EQ(printed.size(), 16u);
        runresult d = runprogram("decipher", printed + "\n" + key + "\n");
        EXPECT_EQ(digits(after(d.out, "DeCipher hex: ")), block) << c << "\n" << d;
        EXPECT_EQ(d.status, 0) << d;
    }
}

// A table file that is missing or cannot be read (a directory): the message where that
// file is first needed, exit status 1, and on standard error where the files are looked for.
TEST(TableFiles, FileThatCannotBeOpenedEndsTheProgramAtItsPoint)
{
    const std::string dialogue = "Type Key <16 hexadecimal characters [0..f] + ENTER>:\n";
    struct missingcase {
        std::string file;
        std::string before;  // what stands right before the message
    };
    const missingcase cases[] = {{"hex.dat", ""},
                                 {"desinp.dat", "Ciphering is running..."},
                                 {"ksinpu.dat", "Ciphering is running..."},
                                 {"cyfuni.dat", "Ciphering is running..."}};
    for (const missingcase &c : cases)
        for (bool directory : {false, true}) {
            std::string what = c.file + (directory ? " as a directory" : " missing");
            tempdir dir;
            copytables(dir.path, c.file);
            if (directory) {
                ASSERT_EQ(mkdir((dir.path + "/" + c.file).c_str(), 0755), 0);
            }
            runresult r = runprogram("cipher", "0123456789abcdef\n133457799bbcdff1\n", dir.path);
            EXPECT_EQ(r.status, 1) << what << "\n" << r;
            std::string message = "File " + c.file + " can't be opened";
            if (c.before.empty()) {
                EXPECT_EQ(r.out, message) << what << "\n" << r;  // before the banner
            } else {
                ASSERT_GE(r.out.size(), message.size()) << what;
                EXPECT_EQ(r.out.substr(r.out.size() - message.size() - c.before.size()),
                          c.before + message)
                    << what;
                EXPECT_NE(r.out.find(dialogue), std::string::npos) << what;
            }
            EXPECT_EQ(r.err, wherehint(dir.path)) << what << "\n" << r;
        }
}

// A damaged table file ends the program where the file is first needed, with the
// message on standard output and exit status 1. (What the reader finds in a file is
// tested in-process, in reader_test.cpp.)
TEST(TableFiles, DamagedFileEndsTheProgramAtItsPoint)
{
    struct damagecase {
        std::string file;
        int entry;  // the integer replaced by "x"
        std::string message;
    };
    const damagecase cases[] = {
        {"hex.dat", 64, "integer 64 (entry 64 of the bit patterns) is not a decimal integer"},
        {"desinp.dat", 1, "integer 1 (entry 1 of IP) is not a decimal integer"},
        {"ksinpu.dat", 57, "integer 57 (entry 1 of PC-2) is not a decimal integer"},
        {"cyfuni.dat", 656, "integer 656 (entry 64 of the bit patterns) is not a decimal integer"},
    };
    for (const damagecase &c : cases) {
        tempdir dir;
        copytables(dir.path);
        std::vector<std::string> tokens = tabletokens(c.file);
        tokens[static_cast<size_t>(c.entry - 1)] = "x";
        std::string content;
        for (const std::string &t : tokens)
            content += t + "\n";
        writefile(dir.path + "/" + c.file, content);
        runresult r = runprogram("cipher", "0123456789abcdef\n133457799bbcdff1\n", dir.path);
        std::string expected = "File " + c.file + " is damaged: " + c.message + "\n";
        EXPECT_EQ(r.status, 1) << c.message << "\n" << r;
        EXPECT_EQ(r.err, "") << c.message << "\n" << r;
        // hex.dat is read before the banner; the others after the running text.
        if (c.file == "hex.dat") {
            EXPECT_EQ(r.out, expected) << r;
        } else {
            std::string tail = "Key bin:    " + bits("133457799bbcdff1") +
                               "\n\nCiphering is running..." + expected;
            ASSERT_GE(r.out.size(), tail.size()) << c.message;
            EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r;
        }
    }
}

}  // namespace

namespace {

// Run a program with standard input a terminal (the master side of a pseudo-terminal)
// whose other side sent `typed` and went: reading it past that fails (EIO).
runresult runfromgoneterminal(const std::string &program, const std::string &typed)
{
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    EXPECT_EQ(write(slave, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    close(slave);
    runresult r = runcommand({bindir() + "/" + program}, "", bindir(), "", master);
    close(master);
    return r;
}

// Standard input that cannot be read (a directory, a terminal that has gone) is not the
// end of the input: the dialogue stops at the entry with a message on standard error and
// status 1, also when the error comes at a later entry (destrace's direction).
TEST(Input, AReadErrorIsNotTakenAsTheEndOfTheInput)
{
    const struct {
        std::string program;
        std::string field;  // how the output ends: the block's field
    } cases[] = {{"cipher", zeros16 + "\r"},
                 {"decipher", zeros16 + "\r"},
                 {"txtenc", "00000000\r\n"},
                 {"txtdec", zeros16 + "\r"}};
    for (const auto &c : cases) {
        runresult r = runcommand({"/bin/sh", "-c", "exec ./" + c.program + " < /"}, "", bindir());
        EXPECT_EQ(r.status, 1) << c.program << "\n" << r;
        EXPECT_EQ(r.err, c.program + ": the input could not be read\n") << r;
        ASSERT_GE(r.out.size(), c.field.size()) << c.program << "\n" << r;
        EXPECT_EQ(r.out.substr(r.out.size() - c.field.size()), c.field) << c.program << "\n" << r;
    }
    const struct {
        std::string program, typed;
    } gone[] = {{"cipher", ""}, {"destrace", "0123456789abcdef 133457799bbcdff1\n"}};
    for (const auto &c : gone) {
        runresult r = runfromgoneterminal(c.program, c.typed);
        EXPECT_EQ(r.status, 1) << c.program << "\n" << r;
        EXPECT_EQ(r.err, c.program + ": the input could not be read\n") << r;
        EXPECT_EQ(r.out.find("Press ENTER"), std::string::npos) << c.program << "\n" << r;
    }
}

// Output that cannot be written is a failure: a message on standard error, a non-zero status.
TEST(Output, AWriteErrorIsNotReportedAsSuccess)
{
    for (std::string program : {"cipher", "decipher", "txtenc", "txtdec"})
        for (std::string to : {"/dev/full", "-"}) {
            runresult r = runprogram(program, "0123456789abcdef\n133457799bbcdff1\n", bindir(), to);
            EXPECT_NE(r.status, 0) << program << " > " << to << "\n" << r;
            EXPECT_EQ(r.err, program + ": the output could not be written\n")
                << program << " > " << to;
        }
}

}  // namespace
