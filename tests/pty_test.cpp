// The programs in a pseudo-terminal, as a person at a terminal meets them.
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include "process.h"

namespace {

using namespace std::chrono_literals;

// A program running with a pseudo-terminal as its controlling terminal and standard streams.
struct ptyprogram {
    int master = -1, slave = -1;
    pid_t pid = -1;
    std::string out;
    int status = -1;

    explicit ptyprogram(const std::string &program)
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        std::string path = bindir() + "/" + program;
        std::string dir = bindir();
        pid = fork();
        if (pid == 0) {
            close(master);
            login_tty(slave);  // new session, the pty as controlling terminal and stdin/out/err
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        // The test keeps the slave open, so the terminal's modes can be read after the program
        // ends.
    }

    ~ptyprogram()
    {
        if (status < 0 && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(master);
        close(slave);
    }

    // Read what the program prints until `text` has appeared; false after the timeout.
    bool readuntil(const std::string &text, std::chrono::milliseconds timeout = 5000ms)
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (out.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                return false;
            out.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    void type(const std::string &keys) const
    {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Whether the program has ended within the timeout; its exit status or 128 + signal in
    // `status`.
    bool ended(std::chrono::milliseconds timeout)
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        do {
            char buf[4096];
            pollfd p = {master, POLLIN, 0};
            while (poll(&p, 1, 0) > 0 && read(master, buf, sizeof buf) > 0) {}
            int s;
            if (waitpid(pid, &s, WNOHANG) == pid) {
                status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
                return true;
            }
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // Wait until the program has put the terminal into its key-wait mode (no canonical input).
    bool waitingforkey(std::chrono::milliseconds timeout = 5000ms) const
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        do {
            termios t;
            if (tcgetattr(slave, &t) == 0 && !(t.c_lflag & ICANON))
                return true;
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
};

bool samemodes(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

const std::string clear = "\033[H\033[2J\033[3J";
const std::string field = "0000000000000000\r";

// Type block and key at the pre-filled fields, as a person would after seeing them.
void typeblockandkey(ptyprogram &p, const std::string &keyline)
{
    ASSERT_TRUE(p.readuntil("Text hex: \r\n" + field)) << p.out;
    p.type("0123456789abcdef\r");
    ASSERT_TRUE(p.readuntil("Key hex: \r\n" + field)) << p.out;
    p.type(keyline);
    ASSERT_TRUE(p.readuntil("Press ENTER\r\n")) << p.out;
}

TEST(Terminal, ClearsWaitsForOneKeyAndLeavesTheModesAsTheyWere)
{
    // Any key ends the wait, Ctrl-C included; the Enter that ended the key entry and a
    // word left over on its line do not.
    for (std::string key : {"x", "\003"}) {
        ptyprogram p("cipher");
        termios before;
        ASSERT_EQ(tcgetattr(p.slave, &before), 0);
        typeblockandkey(p, "133457799bbcdff1 leftover\r");
        EXPECT_EQ(p.out.rfind(clear, 0), 0u) << "the screen is cleared first";
        EXPECT_NE(
            p.out.find(
                "Cipher hex: 8   5   e   8   1   3   5   4   0   f   0   a   b   4   0   5   "),
            std::string::npos);
        ASSERT_TRUE(p.waitingforkey());
        EXPECT_FALSE(p.ended(300ms)) << "the wait ended without a key";
        p.type(key);
        ASSERT_TRUE(p.ended(5000ms));
        EXPECT_EQ(p.status, 0);
        termios now;
        ASSERT_EQ(tcgetattr(p.slave, &now), 0);
        EXPECT_TRUE(samemodes(before, now));
    }
}

TEST(Terminal, InputAtItsEndStillWaitsForAKey)
{
    ptyprogram p("decipher");
    ASSERT_TRUE(p.readuntil("Text hex:  \r\n" + field));
    p.type("\004");  // Ctrl-D: end of input at the block entry
    ASSERT_TRUE(p.readuntil("Press ENTER\r\n")) << p.out;
    EXPECT_NE(p.out.find("Text bin:   " + bits("0000000000000000")), std::string::npos);
    ASSERT_TRUE(p.waitingforkey());
    EXPECT_FALSE(p.ended(200ms));
    p.type("q");
    ASSERT_TRUE(p.ended(5000ms));
    EXPECT_EQ(p.status, 0);
}

TEST(Terminal, ModesAreRestoredWhenASignalEndsTheWait)
{
    for (int sig : {SIGTERM, SIGHUP}) {
        ptyprogram p("cipher");
        termios before;
        ASSERT_EQ(tcgetattr(p.slave, &before), 0);
        typeblockandkey(p, "133457799bbcdff1\r");
        ASSERT_TRUE(p.waitingforkey());
        kill(p.pid, sig);
        ASSERT_TRUE(p.ended(5000ms));
        EXPECT_EQ(p.status, 128 + sig);
        termios now;
        ASSERT_EQ(tcgetattr(p.slave, &now), 0);
        EXPECT_TRUE(samemodes(before, now)) << strsignal(sig);
    }
}

}  // namespace
