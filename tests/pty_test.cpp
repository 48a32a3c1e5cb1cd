// The programs in a pseudo-terminal, as a person at a terminal meets them: each runs as
// a job of a small stand-in for a shell, in a process group of its own.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "checks.h"
#include "ptyprogram.h"

namespace {

const std::string clear = "\033[H\033[2J\033[3J";
const std::string field = "0000000000000000\r";
const std::string uparrow = "\033[A";

// Type block and key at the pre-filled fields, as a person would after seeing them, and
// wait until the program waits for its closing key.
void typeblockandkey(ptyprogram &p, const std::string &keyline)
{
    ASSERT_TRUE(p.readuntil("Text hex: \r\n" + field)) << p.out;
    p.type("0123456789abcdef\r");
    ASSERT_TRUE(p.readuntil("Key hex: \r\n" + field)) << p.out;
    p.type(keyline);
    ASSERT_TRUE(p.readuntil("Press ENTER\r\n")) << p.out;
    ASSERT_TRUE(p.waitingforkey());
}

TEST(Terminal, ClearsWaitsForOneKeyAndLeavesTheModesAsTheyWere)
{
    // Any key ends the wait, Ctrl-C and keys that send several bytes included, and the
    // whole key is taken. The Enter that ended the key entry, a word left over on its
    // line and a key typed in the same breath do not end it.
    for (const std::string &key :
         {std::string("x"), std::string("\003"), uparrow, std::string("\xc3\xa9")}) {
        ptyprogram p("cipher");
        typeblockandkey(p, "133457799bbcdff1 leftover\rz");
        EXPECT_EQ(p.out.rfind(clear, 0), 0u) << "the screen is cleared first";
        EXPECT_NE(
            p.out.find(
                "Cipher hex: 8   5   e   8   1   3   5   4   0   f   0   a   b   4   0   5   "),
            std::string::npos);
        EXPECT_FALSE(p.ended(300ms)) << "the wait ended without a key";
        p.type(key);
        ASSERT_TRUE(p.ended(5000ms));
        EXPECT_EQ(p.status, 0);
        EXPECT_TRUE(p.asbefore());
        EXPECT_EQ(p.leftover(), "\n") << "a part of the key was left on the terminal";
    }
}

// At a terminal, end of input (Ctrl-D) answers the one entry it is typed at: the field
// keeps its pre-filled text (or what was typed before Ctrl-D), its line is ended, and
// the next field is asked for. At the closing wait Ctrl-D is a key like any other.
TEST(Terminal, EndOfInputAnswersOneEntry)
{
    struct entry {
        std::string shown;  // the field as it stands before it is typed over
        std::string typed;  // what is typed at it, Ctrl-D included
    };
    const struct {
        const char *program;
        std::vector<entry> fields;
        std::string block, key;  // what the bits lines show
    } cases[] = {
        {"cipher",
         {{"Text hex: \r\n" + field, "\004"}, {"Key hex: \r\n" + field, "\004"}},
         "0000000000000000",
         "0000000000000000"},
        {"txtenc",
         {{"Text ascii: \r\n00000000\r", "\004"}, {"Key ascii: \r\n00000000\r", "\004"}},
         "3030303030303030",
         "3030303030303030"},
        // A word that Ctrl-D ends (twice: the first sends what was typed).
        {"destrace",
         {{"Text hex: \r\n" + field, "\004"},
          {"Key hex: \r\n" + field, "133457799bbcdff1\004\004"},
          {"Direction: \r\ne\r", "\004"}},
         "0000000000000000",
         "133457799bbcdff1"},
    };
    // destrace's trace goes to the pager at a terminal: one that does not wait.
    setenv("PAGER", "cat", 1);
    for (const auto &c : cases) {
        ptyprogram p(c.program);
        for (size_t i = 0; i < c.fields.size(); i++) {
            const entry &f = c.fields[i];
            ASSERT_TRUE(p.readuntil(f.shown)) << c.program << " " << i << "\n" << p.out;
            p.type(f.typed);
            std::string next = i + 1 < c.fields.size() ? c.fields[i + 1].shown : "Press ENTER\r\n";
            ASSERT_TRUE(p.readuntil(next)) << c.program << " " << i << "\n" << p.out;
            std::string echoed = f.typed.substr(0, f.typed.find('\004'));
            EXPECT_NE(p.out.find(f.shown + echoed + "\r\n"), std::string::npos)
                << c.program << ": the field's line is not ended\n"
                << p.out;
            if (i + 1 < c.fields.size()) {
                EXPECT_FALSE(p.readuntil("Press ENTER", 300ms))
                    << c.program << ": field " << i + 2 << " was not asked for";
            }
        }
        EXPECT_NE(p.out.find("Text bin:   " + bits(c.block)), std::string::npos) << c.program;
        std::string keybits = after(p.out, "Key bin:");
        EXPECT_EQ(keybits.substr(keybits.find_first_not_of(' ')), bits(c.key) + "\r") << c.program;
        ASSERT_TRUE(p.waitingforkey()) << c.program;
        EXPECT_FALSE(p.ended(200ms)) << c.program;
        p.type("\004");
        ASSERT_TRUE(p.ended(5000ms)) << c.program;
        EXPECT_EQ(p.status, 0) << c.program;
        EXPECT_TRUE(p.asbefore()) << c.program;
    }
}

// With the output in a file, Ctrl-D typed at each entry gives the file what the end of
// a pipe gives: the line break that ends a field's line on the screen is not written.
TEST(Terminal, EndOfInputWithTheOutputInAFile)
{
    for (const std::string program : {"cipher", "txtenc"}) {
        tempdir dir;
        ptyoptions o;
        o.stdoutto = dir.path + "/out.txt";
        ptyprogram p(program, o);
        p.type("\004\004");
        ASSERT_TRUE(p.ended(5000ms)) << program;
        EXPECT_EQ(p.status, 0) << program;
        EXPECT_EQ(readfile(o.stdoutto), runprogram(program, "").out) << program;
    }
}

// With standard output in a file nobody sees the dialogue: no screen clearing goes into
// the file, and the program ends without waiting for a key.
TEST(Terminal, OutputToAFileNeitherClearsNorWaits)
{
    tempdir dir;
    std::string file = dir.path + "/out.txt";
    ptyoptions o;
    o.stdoutto = file;
    ptyprogram p("cipher", o);
    p.type("0123456789abcdef\r133457799bbcdff1\r");
    ASSERT_TRUE(p.ended(5000ms)) << "waited for a key nobody was asked for";
    EXPECT_EQ(p.status, 0);
    std::string written = readfile(file);
    EXPECT_NE(written.find("Cipher hex: 8   5   e   8"), std::string::npos) << written;
    EXPECT_EQ(written.find('\033'), std::string::npos) << "an escape sequence in the file";
}

TEST(Terminal, ModesAreRestoredWhenASignalEndsTheWait)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU}) {
        ptyprogram p("cipher");
        typeblockandkey(p, "133457799bbcdff1\r");
        kill(p.pid, sig);
        ASSERT_TRUE(p.ended(5000ms)) << strsignal(sig);
        EXPECT_EQ(p.status, 128 + sig) << strsignal(sig);
        EXPECT_TRUE(p.asbefore()) << strsignal(sig);
    }
}

// Stopped during the wait, the program gives the terminal its modes back (for SIGSTOP,
// which cannot be caught, the shell does); continued, it waits for one key again, and
// what was typed meanwhile does not count.
TEST(Terminal, AStopDuringTheWaitGivesTheTerminalBack)
{
    for (int sig : {SIGTSTP, SIGSTOP}) {
        ptyprogram p("cipher");
        typeblockandkey(p, "133457799bbcdff1\r");
        kill(p.pid, sig);
        ASSERT_TRUE(p.stopped()) << strsignal(sig);
        if (sig == SIGSTOP) {
            ASSERT_EQ(tcsetattr(p.slave, TCSANOW, &p.initial), 0);
        }
        EXPECT_TRUE(p.asbefore()) << strsignal(sig) << ": the terminal is still raw";
        // A line typed while the program is stopped does not end the wait once it goes
        // on: it is continued only once the terminal holds the line.
        const std::string typed = "typed while stopped\r";
        p.type(typed);
        ASSERT_TRUE(p.holds(typed.size())) << strsignal(sig);
        kill(p.pid, SIGCONT);
        ASSERT_TRUE(p.waitingforkey()) << strsignal(sig);
        EXPECT_FALSE(p.ended(200ms)) << strsignal(sig);
        p.type(uparrow);
        ASSERT_TRUE(p.ended(5000ms)) << strsignal(sig);
        EXPECT_EQ(p.status, 0);
        EXPECT_TRUE(p.asbefore()) << strsignal(sig);
        EXPECT_EQ(p.leftover(), "\n") << strsignal(sig);
    }
}

// A signal the program was started with ignored stays ignored during the wait: SIGHUP
// under nohup, SIGINT and SIGQUIT in a background job of a shell without job control.
TEST(Terminal, ASignalTheCallerIgnoresStaysIgnoredDuringTheWait)
{
    ptyoptions o;
    o.ignored = {SIGHUP, SIGINT, SIGQUIT};
    ptyprogram p("cipher", o);
    typeblockandkey(p, "133457799bbcdff1\r");
    for (int sig : o.ignored)
        kill(p.pid, sig);
    EXPECT_FALSE(p.ended(300ms)) << "an ignored signal ended the wait";
    EXPECT_TRUE(p.waitingforkey(0ms));
    p.type("x");
    ASSERT_TRUE(p.ended(5000ms));
    EXPECT_EQ(p.status, 0);
    EXPECT_TRUE(p.asbefore());
}

// Started in the background (./cipher < in.txt &), the program stops when it needs the
// terminal for the wait, as any job does. Ended there as the shell's kill %1 does (the
// signal, then SIGCONT), it ends on SIGTERM, SIGHUP and SIGINT, and leaves the terminal
// as the shell has set it meanwhile.
TEST(Terminal, ABackgroundJobAtTheWaitEndsOnASignal)
{
    tempdir dir;
    ptyoptions o;
    o.stdinfrom = dir.path + "/in.txt";
    o.background = true;
    writefile(o.stdinfrom, "0123456789abcdef\n133457799bbcdff1\n");
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        ptyprogram p("cipher", o);
        ASSERT_TRUE(p.readuntil("Press ENTER\r\n")) << p.out;
        ASSERT_TRUE(p.stopped()) << "a background job went on with the terminal";
        termios shell = p.initial;
        shell.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ASSERT_EQ(tcsetattr(p.slave, TCSANOW, &shell), 0);
        kill(p.pid, sig);
        kill(p.pid, SIGCONT);
        ASSERT_TRUE(p.ended(5000ms)) << strsignal(sig) << ": the job did not end";
        EXPECT_EQ(p.status, 128 + sig) << strsignal(sig);
        termios now;
        ASSERT_EQ(tcgetattr(p.slave, &now), 0);
        EXPECT_TRUE(samemodes(now, shell)) << strsignal(sig) << ": the terminal was changed";
    }

    // Brought to the foreground (fg), it waits for one key, and then puts back the modes
    // the terminal had when the shell gave it the terminal, not those of the shell's line
    // editor while it ran in the background.
    o.editing = true;
    ptyprogram p("cipher", o);
    ASSERT_TRUE(p.readuntil("Press ENTER\r\n")) << p.out;
    ASSERT_TRUE(p.stopped());
    ASSERT_EQ(tcsetattr(p.slave, TCSANOW, &p.initial), 0);
    p.foreground();
    ASSERT_TRUE(p.waitingforkey());
    EXPECT_FALSE(p.ended(300ms)) << "the wait ended without a key";
    p.type("x");
    ASSERT_TRUE(p.ended(5000ms));
    EXPECT_EQ(p.status, 0);
    EXPECT_TRUE(p.asbefore());
    EXPECT_EQ(p.leftover(), "\n");
}

// Stopped at the wait and continued in the background (Ctrl-Z, then bg), the program
// stops again when it reads the key, and kill %1 (SIGTERM and SIGCONT) ends it without
// touching the terminal, which keeps the shell's modes. Where SIGTTIN is ignored it
// cannot read the key in the background: it ends at once.
TEST(Terminal, AJobContinuedInTheBackgroundAtTheWait)
{
    for (bool ttinignored : {false, true}) {
        ptyoptions o;
        if (ttinignored)
            o.ignored = {SIGTTIN};
        ptyprogram p("cipher", o);
        typeblockandkey(p, "133457799bbcdff1\r");
        kill(p.pid, SIGTSTP);
        ASSERT_TRUE(p.stopped()) << ttinignored;
        EXPECT_TRUE(p.asbefore()) << ttinignored;
        termios shell = p.initial;
        shell.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ASSERT_EQ(tcsetattr(p.slave, TCSANOW, &shell), 0);
        p.background();
        if (ttinignored) {
            ASSERT_TRUE(p.ended(5000ms)) << "a job that cannot read the key waited";
            EXPECT_EQ(p.status, 0);
        } else {
            std::this_thread::sleep_for(200ms);
            ASSERT_TRUE(p.stopped());
            kill(p.pid, SIGTERM);
            kill(p.pid, SIGCONT);
            ASSERT_TRUE(p.ended(5000ms)) << "kill %1 did not end the job";
            EXPECT_EQ(p.status, 128 + SIGTERM);
        }
        termios now;
        ASSERT_EQ(tcgetattr(p.slave, &now), 0);
        EXPECT_TRUE(samemodes(now, shell)) << ttinignored << ": the terminal was changed";
    }
}

// The terminal taken from the program while it waits, as another process of the
// session may do: a stop request, then SIGTERM and SIGCONT, end it without touching the
// terminal, which keeps the modes of the wait.
TEST(Terminal, ATerminalTakenAwayDuringTheWait)
{
    ptyprogram p("cipher");
    typeblockandkey(p, "133457799bbcdff1\r");
    termios waiting;
    ASSERT_EQ(tcgetattr(p.slave, &waiting), 0);
    p.taketerminal();
    for (int i = 0; i < 500 && tcgetpgrp(p.master) == p.pid; i++)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(tcgetpgrp(p.master), p.pid) << "the shell did not take the terminal";
    kill(p.pid, SIGTSTP);
    ASSERT_TRUE(p.stopped());
    kill(p.pid, SIGTERM);
    kill(p.pid, SIGCONT);
    ASSERT_TRUE(p.ended(5000ms)) << "the program did not end";
    EXPECT_EQ(p.status, 128 + SIGTERM);
    termios now;
    ASSERT_EQ(tcgetattr(p.slave, &now), 0);
    EXPECT_TRUE(samemodes(now, waiting)) << "the terminal was changed from the background";
}

// A paste at the wait is taken whole with the key, however a terminal passes it on, so
// none of it reaches what reads the terminal after the program (a shell would run its
// lines).
TEST(Terminal, APasteAtTheWaitIsTakenWhole)
{
    ptyprogram p("cipher");
    typeblockandkey(p, "133457799bbcdff1\r");
    std::string paste;
    while (paste.size() < 10000)
        paste += "echo LEAKED-PASTE\r";
    p.type(paste.substr(0, 18));
    std::this_thread::sleep_for(30ms);
    p.type(paste.substr(18));
    ASSERT_TRUE(p.ended(5000ms));
    EXPECT_EQ(p.status, 0);
    EXPECT_TRUE(p.asbefore());
    EXPECT_EQ(p.leftover(), "\n") << "a part of the paste was left on the terminal";
}

// A key held down (a byte every 20 ms or so) does not keep the program: it ends about a
// second after the key. A run in which the test itself was held up for longer than the
// wait's quiet moment shows nothing (the program rightly ends at the pause) and is made
// again.
TEST(Terminal, AKeyHeldDownAtTheWaitDoesNotKeepTheProgram)
{
    using clock = std::chrono::steady_clock;
    for (int run = 0; run < 5; run++) {
        ptyprogram held("cipher");
        typeblockandkey(held, "133457799bbcdff1\r");
        const auto start = clock::now(), giveup = start + std::chrono::seconds(5);
        auto last = start;
        clock::duration longest{};
        while (!held.ended(20ms) && clock::now() < giveup) {
            auto now = clock::now();
            longest = std::max(longest, now - last);
            last = now;
            held.type("x");
        }
        if (longest > std::chrono::milliseconds(80))
            continue;
        EXPECT_LT(clock::now() - start, std::chrono::seconds(2)) << "a held key kept it";
        EXPECT_EQ(held.status, 0);
        EXPECT_TRUE(held.asbefore());
        return;
    }
    GTEST_SKIP() << "the test was held up in every run: nothing shown";
}

// Ctrl-C while destrace's trace is in the pager is the pager's (less stays and redraws):
// destrace waits for the pager to end, then asks for the closing key, and never leaves
// the pager behind on the terminal with the shell.
TEST(Terminal, CtrlCInThePagerIsThePagers)
{
    tempdir dir;
    const std::string pager = dir.path + "/pager";
    // A pager that takes Ctrl-C as less does and ends on a line typed at the terminal.
    writefile(pager, "#!/bin/sh\n"
                     "cat > /dev/null\n"
                     "trap 'echo PAGER-INTERRUPTED' INT\n"
                     "echo PAGER-WAITING\n"
                     "n=0; until read answer < /dev/tty || [ $n -ge 3 ]; do n=$((n + 1)); done\n"
                     "echo PAGER-DONE\n");
    ASSERT_EQ(chmod(pager.c_str(), 0755), 0);
    setenv("PAGER", pager.c_str(), 1);
    ptyprogram p("destrace");
    ASSERT_TRUE(p.readuntil("Text hex: \r\n" + field)) << p.out;
    p.type("0123456789abcdef 133457799bbcdff1 e\r");
    ASSERT_TRUE(p.readuntil("PAGER-WAITING")) << p.out;
    p.type("\003");
    EXPECT_FALSE(p.ended(300ms)) << "Ctrl-C in the pager ended destrace";
    EXPECT_EQ(p.out.find("Press ENTER"), std::string::npos) << "the pager was not waited for";
    // The shell runs the pager's trap once its read is interrupted, or, where Ctrl-C came
    // just before the read began, once the read has its line.
    p.type("q\r");
    ASSERT_TRUE(p.readuntil("PAGER-DONE\r\n\r\nPress ENTER\r\n")) << p.out;
    EXPECT_NE(p.out.find("PAGER-INTERRUPTED"), std::string::npos) << "the pager had no Ctrl-C";
    ASSERT_TRUE(p.waitingforkey());
    p.type("x");
    ASSERT_TRUE(p.ended(5000ms));
    EXPECT_EQ(p.status, 0);
    EXPECT_TRUE(p.asbefore());
    unsetenv("PAGER");
}

// "Ciphering is running..." stands on the screen while the cipher runs: desinp.dat is a
// FIFO here, so the program waits inside the transform, at the file, until the test
// writes the table into it; the running text has reached the terminal by then.
TEST(Terminal, TheRunningTextIsShownBeforeTheCipherRuns)
{
    tempdir dir;
    copytables(dir.path, "desinp.dat");
    const std::string fifo = dir.path + "/desinp.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ptyoptions o;
    o.dir = dir.path;
    ptyprogram p("cipher", o);
    ASSERT_TRUE(p.readuntil("Text hex: \r\n" + field)) << p.out;
    p.type("0123456789abcdef\r133457799bbcdff1\r");
    ASSERT_TRUE(p.readuntil("Ciphering is running...")) << "not shown before the cipher ran\n"
                                                        << p.out;
    // The program has the FIFO open for reading, so it is inside the transform.
    int fd = -1;
    for (int i = 0; i < 500 && fd < 0; i++) {
        fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(fd, 0) << "the program did not open desinp.dat";
    EXPECT_EQ(p.out.find("Done."), std::string::npos);
    const std::string table = readfile(tabledir() + "/desinp.dat");
    EXPECT_EQ(write(fd, table.data(), table.size()), static_cast<ssize_t>(table.size()));
    close(fd);
    ASSERT_TRUE(p.readuntil("Press ENTER\r\n")) << p.out;
    EXPECT_NE(
        p.out.find("Ciphering is running...Done.\r\n\r\nCipher hex: " + spaced("85e813540f0ab405")),
        std::string::npos)
        << p.out;
    ASSERT_TRUE(p.waitingforkey());
    p.type("x");
    ASSERT_TRUE(p.ended(5000ms));
    EXPECT_EQ(p.status, 0);
}

// The key's wait gives the terminal its modes back with what is typed after the key
// discarded in the same step (TCSAFLUSH), so nothing typed meanwhile reaches the shell:
// the last change of the terminal's modes, as strace shows the program's calls, is a
// TCSETSF back to canonical input.
TEST(Terminal, InputAfterTheKeyIsDiscardedAsTheModesAreRestored)
{
    if (!tool(DES_STRACE, "strace (Debian package strace)"))
        return;
    tempdir dir;
    ptyoptions o;
    const std::string log = dir.path + "/strace.log";
    // LeakSanitizer cannot work under ptrace: off for the traced program, where it is on.
    const char *asan = std::getenv("ASAN_OPTIONS");
    std::string options = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
    o.wrapper = {DES_STRACE, "-o", log, "-e", "trace=ioctl", "-E", "ASAN_OPTIONS=" + options};
    ptyprogram p("cipher", o);
    typeblockandkey(p, "133457799bbcdff1\r");
    p.type("x");
    ASSERT_TRUE(p.ended(5000ms));
    EXPECT_EQ(p.status, 0);
    EXPECT_TRUE(p.asbefore());
    std::istringstream calls(readfile(log));
    std::vector<std::string> sets;
    for (std::string line; std::getline(calls, line);)
        if (line.find("ioctl(") != std::string::npos && line.find("TCSETS") != std::string::npos)
            sets.push_back(line);
    ASSERT_GE(sets.size(), 2u) << readfile(log);
    EXPECT_NE(sets.front().find("TCSETSF"), std::string::npos) << "typed ahead not discarded";
    EXPECT_NE(sets.back().find("TCSETSF"), std::string::npos) << sets.back();
    EXPECT_NE(sets.back().find("ICANON"), std::string::npos) << sets.back();
}

// From a folder without the table files: the message on the screen, and the hint on
// standard error on a line of its own.
TEST(Terminal, MissingTableFileSaysWhereTheFilesAreLookedFor)
{
    tempdir dir;
    ptyoptions o;
    o.dir = dir.path;
    ptyprogram p("cipher", o);
    ASSERT_TRUE(p.ended(5000ms));
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.out, clear + "File hex.dat can't be opened\r\n" + crlf(wherehint(dir.path)));
}

}  // namespace
