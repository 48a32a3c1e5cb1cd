// A program in a pseudo-terminal, as a person at a terminal meets it: it runs as a job
// of a small stand-in for a shell, in a process group of its own.
#ifndef DES_TESTS_PTY_H
#define DES_TESTS_PTY_H

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include "process.h"

using namespace std::chrono_literals;

inline bool samemodes(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// How a program is started in the pseudo-terminal.
struct ptyoptions {
    std::string dir = bindir();        // the working directory
    std::string stdoutto;              // standard output to this file, when not empty
    std::string stdinfrom;             // standard input from this file, when not empty
    bool background = false;           // a background job: the terminal stays with the shell
    bool editing = false;              // the terminal starts as a shell's line editor sets it
    std::vector<int> ignored;          // signals the program starts with ignored (nohup, a shell)
    std::vector<std::string> wrapper;  // a command that runs the program (strace ...)
    std::vector<std::string> args;     // the program's arguments
    unsigned short columns = 0;        // the terminal's width, when not 0 (and 24 rows)
};

// A program running with a pseudo-terminal as its controlling terminal and standard
// streams, as a job of a small stand-in for a shell.
struct ptyprogram {
    int master = -1, slave = -1;
    pid_t shell = -1;   // the session leader that started the program and waits for it
    int jobs = -1;      // "f" written here brings the program to the foreground, "b" the
                        // shell, and continues the program, as a shell's fg and bg do;
                        // "t" gives the terminal to the shell and nothing else
    pid_t pid = -1;     // the program, leader of its own process group
    termios initial{};  // the terminal's modes before the program started
    std::string out;
    int status = -1;

    explicit ptyprogram(const std::string &program, const ptyoptions &o = ptyoptions())
    {
        winsize size = {24, o.columns, 0, 0};
        if (openpty(&master, &slave, nullptr, nullptr, o.columns != 0 ? &size : nullptr) != 0 ||
            tcgetattr(slave, &initial) != 0)
            throw std::runtime_error("openpty");
        if (o.editing) {
            // No canonical input and no echo, as at a shell's prompt.
            termios editing = initial;
            editing.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            if (tcsetattr(slave, TCSANOW, &editing) != 0)
                throw std::runtime_error("tcsetattr");
        }
        int report[2], fg[2];
        if (pipe(report) != 0 || pipe(fg) != 0)
            throw std::runtime_error("pipe");
        std::vector<std::string> command = o.wrapper;
        command.push_back(bindir() + "/" + program);
        command.insert(command.end(), o.args.begin(), o.args.end());
        std::vector<char *> argv;
        argv.reserve(command.size() + 1);
        for (std::string &a : command)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        shell = fork();
        if (shell == 0) {
            close(master);
            close(report[0]);
            close(fg[1]);
            login_tty(slave);  // new session, the pty as controlling terminal and stdin/out/err
            pid_t child = fork();
            if (child == 0) {
                // A job of its own, in the foreground unless it is started in the background.
                setpgid(0, 0);
                if (!o.background) {
                    signal(SIGTTOU, SIG_IGN);
                    tcsetpgrp(0, getpid());
                    signal(SIGTTOU, SIG_DFL);
                }
                signal(SIGPIPE, SIG_DFL);
                for (int sig : o.ignored)
                    signal(sig, SIG_IGN);
                rlimit nocore = {0, 0};  // the signals that dump core leave no file behind
                setrlimit(RLIMIT_CORE, &nocore);
                if (!redirect(o.stdoutto, 1, O_WRONLY | O_CREAT | O_TRUNC) ||
                    !redirect(o.stdinfrom, 0, O_RDONLY))
                    _exit(125);
                if (chdir(o.dir.c_str()) != 0)
                    _exit(126);
                execv(argv[0], argv.data());
                _exit(127);
            }
            setpgid(child, child);
            (void)!write(report[1], &child, sizeof child);
            // Wait for the program; "f" from the test brings it to the foreground and "b"
            // the shell, and either continues it, as a shell's fg and bg do; "t" only
            // gives the terminal to the shell.
            signal(SIGTTOU, SIG_IGN);
            int s;
            while (waitpid(child, &s, WNOHANG) != child) {
                pollfd p = {fg[0], POLLIN, 0};
                char c;
                if (poll(&p, 1, 10) > 0 && read(fg[0], &c, 1) == 1) {
                    tcsetpgrp(0, c == 'f' ? child : getpgrp());
                    if (c != 't')
                        kill(-child, SIGCONT);
                }
            }
            _exit(WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s));
        }
        close(report[1]);
        close(fg[0]);
        jobs = fg[1];
        if (read(report[0], &pid, sizeof pid) != sizeof pid)
            throw std::runtime_error("no program started");
        close(report[0]);
        // The test keeps the slave open, so the terminal's modes can be read after the
        // program ends.
    }

    // Open `path` (when not empty) as the descriptor fd; false when it cannot be opened.
    static bool redirect(const std::string &path, int fd, int flags)
    {
        if (path.empty())
            return true;
        int opened = open(path.c_str(), flags, 0644);
        if (opened < 0 || dup2(opened, fd) < 0)
            return false;
        close(opened);
        return true;
    }

    ~ptyprogram()
    {
        if (status < 0 && shell > 0) {
            kill(pid, SIGKILL);
            kill(pid, SIGCONT);
            waitpid(shell, nullptr, 0);
        }
        close(master);
        close(slave);
        close(jobs);
    }

    // Bring the program to the foreground and continue it, as a shell's fg does.
    void foreground() const { ASSERT_EQ(write(jobs, "f", 1), 1); }
    // Give the terminal to the shell and continue the program, as a shell's bg does.
    void background() const { ASSERT_EQ(write(jobs, "b", 1), 1); }
    // Give the terminal to the shell, the program going on as it is.
    void taketerminal() const { ASSERT_EQ(write(jobs, "t", 1), 1); }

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
            ssize_t n;
            while (poll(&p, 1, 0) > 0 && (n = read(master, buf, sizeof buf)) > 0)
                out.append(buf, static_cast<size_t>(n));
            int s;
            if (waitpid(shell, &s, WNOHANG) == shell) {
                status = WEXITSTATUS(s);
                return true;
            }
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // Wait until the terminal's modes satisfy `test`.
    bool modes(bool (*test)(const termios &), std::chrono::milliseconds timeout = 5000ms) const
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        do {
            termios t;
            if (tcgetattr(slave, &t) == 0 && test(t))
                return true;
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // Wait until the program has put the terminal into its key-wait mode (no canonical input).
    bool waitingforkey(std::chrono::milliseconds timeout = 5000ms) const
    {
        return modes([](const termios &t) { return !(t.c_lflag & ICANON); }, timeout);
    }

    // Whether the terminal's modes are those it had before the program started.
    bool asbefore() const
    {
        termios now;
        return tcgetattr(slave, &now) == 0 && samemodes(initial, now);
    }

    // Wait until the terminal holds at least n bytes of typed input for the program
    // (whole lines, when it reads lines).
    bool holds(size_t n, std::chrono::milliseconds timeout = 5000ms) const
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        do {
            int queued = 0;
            if (ioctl(slave, FIONREAD, &queued) == 0 && static_cast<size_t>(queued) >= n)
                return true;
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // Wait until the program is stopped (state T in /proc).
    bool stopped(std::chrono::milliseconds timeout = 5000ms) const
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        do {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            size_t at = line.rfind(')');
            if (at != std::string::npos && at + 2 < line.size() && line[at + 2] == 'T')
                return true;
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // What is left to read on the terminal once a line is ended: what the program left
    // unread, followed by the line break.
    std::string leftover() const
    {
        type("\r");
        std::string left;
        pollfd p = {slave, POLLIN, 0};
        char buf[256];
        while (left.find('\n') == std::string::npos && poll(&p, 1, 2000) > 0) {
            ssize_t n = read(slave, buf, sizeof buf);
            if (n <= 0)
                break;
            left.append(buf, static_cast<size_t>(n));
        }
        return left;
    }
};

#endif
