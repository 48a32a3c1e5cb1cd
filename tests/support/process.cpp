#include "process.h"

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

std::string bindir() { return DES_BIN_DIR; }
std::string tabledir() { return DES_TABLE_DIR; }

runresult runprogram(const std::string &program, const std::string &input, const std::string &dir,
                     const std::string &stdoutto)
{
    return runcommand({bindir() + "/" + program}, input, dir, stdoutto);
}

std::string describe(const runresult &r)
{
    // Bytes a terminal would act on, shown as \xNN.
    auto shown = [](const std::string &text) {
        std::string s;
        for (char c : text) {
            unsigned char b = static_cast<unsigned char>(c);
            if (b == '\n' || (b >= 0x20 && b != 0x7f)) {
                s += c;
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", b);
                s += hex;
            }
        }
        return s;
    };
    return "exit status " + std::to_string(r.status) + "\n--- standard output (" +
           std::to_string(r.out.size()) + " bytes)\n" + shown(r.out) + "\n--- standard error (" +
           std::to_string(r.err.size()) + " bytes)\n" + shown(r.err) + "\n---";
}

std::ostream &operator<<(std::ostream &o, const runresult &r) { return o << describe(r); }

runresult runtool(const std::string &name, const std::vector<std::string> &args,
                  const std::string &dir, const std::string &input)
{
    std::vector<std::string> argv = {bindir() + "/" + name};
    argv.insert(argv.end(), args.begin(), args.end());
    return runcommand(argv, input, dir);
}

bool tool(const std::string &path, const std::string &what)
{
    if (!path.empty())
        return true;
    const char *require = std::getenv("DES_REQUIRE_TOOLS");
    // A fatal failure or a skip, so that a fixture's test body does not run after SetUp.
    if (require != nullptr && std::string(require) == "1")
        [&what] {
            GTEST_FAIL() << what << " was not found, and DES_REQUIRE_TOOLS=1 requires it";
        }();
    else
        [&what] { GTEST_SKIP() << what << " not found: skipped"; }();
    return false;
}

runresult runcommand(const std::vector<std::string> &argv, const std::string &input,
                     const std::string &dir, const std::string &stdoutto, int stdinfd)
{
    // A program that ends before it has read all its input must not end the test with
    // SIGPIPE: the write fails instead. The program itself gets the default back.
    std::signal(SIGPIPE, SIG_IGN);
    // Standard error goes to a file: a helper the program leaves behind (wine's server)
    // may hold it open long after the program has ended.
    int in[2], out[2];
    FILE *errfile = std::tmpfile();
    if (pipe(in) || pipe(out) || errfile == nullptr)
        throw std::runtime_error("pipe");
    int err = fileno(errfile);
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal: the programs never wait for a key
        std::signal(SIGPIPE, SIG_DFL);
        dup2(stdinfd >= 0 ? stdinfd : in[0], 0);
        dup2(out[1], 1);
        dup2(err, 2);
        for (int fd : {in[0], in[1], out[0], out[1], err})
            close(fd);
        if (stdoutto == "-") {
            close(1);
        } else if (!stdoutto.empty()) {
            int fd = open(stdoutto.c_str(), O_WRONLY);
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(125);
            close(fd);
        }
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    runresult r;
    size_t written = 0;
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    if (input.empty() || stdinfd >= 0) {
        close(in[1]);
        in[1] = -1;
    }
    // Feed standard input and drain standard output at once, so no pipe fills up. A
    // program that has not ended after four minutes (the slowest, built with the
    // sanitizers on a busy machine, take one) is ended, and the test fails.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    bool killed = false;
    while (out[0] >= 0) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        poll(fds, 2, 1000);
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            killed = true;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) {
                close(out[0]);
                out[0] = -1;
            } else {
                r.out.append(buf, static_cast<size_t>(n));
            }
        }
        if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if (n < 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0)
        close(in[1]);
    int status;
    waitpid(pid, &status, 0);
    std::rewind(errfile);
    for (int c; (c = std::fgetc(errfile)) != EOF;)
        r.err += static_cast<char>(c);
    std::fclose(errfile);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    EXPECT_FALSE(killed) << argv[0] << " was ended after four minutes:\n" << r;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << argv[0] << ": " << r;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << argv[0] << ": " << r;
    return r;
}

std::string wherehint(const std::string &dir)
{
    return "The table files are read from the working directory:\n  " + dir +
           "\nThe build puts them beside the programs, in " DES_BIN_FOLDER
           ";\nstart the programs from there.\n";
}

tempdir::tempdir()
{
    char pattern[] = "/tmp/destest.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp");
    path = pattern;
}

tempdir::~tempdir() { (void)std::system(("rm -rf '" + path + "'").c_str()); }

std::string readfile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void writefile(const std::string &path, const std::string &content)
{
    std::ofstream f(path, std::ios::binary);
    f << content;
}

std::vector<std::string> tabletokens(const std::string &name)
{
    std::istringstream s(readfile(tabledir() + "/" + name));
    std::vector<std::string> tokens;
    for (std::string t; s >> t;)
        tokens.push_back(t);
    return tokens;
}

void copytables(const std::string &dir, const std::string &missing)
{
    for (const std::string name : {"ksinpu.dat", "cyfuni.dat", "desinp.dat", "hex.dat"})
        if (name != missing)
            writefile(dir + "/" + name, readfile(tabledir() + "/" + name));
}

std::string bits(const std::string &hex)
{
    std::string b;
    for (char c : hex) {
        int v = std::stoi(std::string(1, c), nullptr, 16);
        for (int k = 3; k >= 0; k--)
            b += static_cast<char>('0' + ((v >> k) & 1));
    }
    return b;
}

std::string spaced(const std::string &hex)
{
    std::string s;
    for (char c : hex)
        s += std::string(1, c) + "   ";
    return s;
}

std::string digits(const std::string &resultline)
{
    std::string s;
    for (char c : resultline)
        if (c != ' ')
            s += c;
    return s;
}

std::string after(const std::string &out, const std::string &label)
{
    size_t at = out.find(label);
    if (at == std::string::npos)
        return "";
    at += label.size();
    return out.substr(at, out.find('\n', at) - at);
}
