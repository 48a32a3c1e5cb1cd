// The pager, called in-process with standard output on a pseudo-terminal: which command
// runs and how (as sh -c runs $PAGER), what happens when it cannot be started, and the
// signal actions while it runs and after.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pager.h"
#include "process.h"

namespace {

const char printed[] = "the long text\nin two lines\n";

// How often print was called.
int prints = 0;

// What paged() is given to print: the text, counted.
void print(void * /*context*/)
{
    prints++;
    std::fputs(printed, stdout);
}

// The signals the pager sends to the program that started it, as they arrived.
volatile std::sig_atomic_t interrupted = 0, quitted = 0;
void oninterrupt(int /*sig*/) { interrupted = 1; }
void onquit(int /*sig*/) { quitted = 1; }
void onpipe(int /*sig*/) {}

// A pager script: it writes its arguments, $MARK, its ignored signals and what it reads
// into paged.txt beside it, then, when $TESTPID is set, sends SIGINT and SIGQUIT to the
// test, which called paged(), as Ctrl-C and Ctrl-\ typed at the terminal would.
const char pagerscript[] =
    "#!/bin/sh\n"
    "{ printf 'args:%s\\n' \"$*\"; printf 'mark:%s\\n' \"$MARK\";\n"
    "  grep SigIgn /proc/$$/status; cat; } > \"$(dirname \"$0\")/paged.txt\"\n"
    "[ -z \"$TESTPID\" ] || kill -INT $TESTPID; [ -z \"$TESTPID\" ] || kill -QUIT $TESTPID\n";

// What paged() did: what reached the terminal directly, and what the pager wrote.
struct pagedrun {
    std::string terminal;
    std::string pager;  // paged.txt, "" when no pager ran
    int prints;
};

// Call paged() with standard output on a pseudo-terminal, $PAGER as given (unset when
// null) and PATH as given (as it is when null), the pager script at `dir`/pager and
// `dir`/a pager.
pagedrun runpaged(const tempdir &dir, const char *pager, const char *path)
{
    const char *pathnow = std::getenv("PATH");
    std::string savedpath = pathnow != nullptr ? pathnow : "";
    if (pager != nullptr)
        setenv("PAGER", pager, 1);
    else
        unsetenv("PAGER");
    if (path != nullptr)
        setenv("PATH", path, 1);
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    std::fflush(stdout);
    int saved = dup(1);
    dup2(slave, 1);
    prints = 0;
    paged(print, nullptr);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(slave);
    setenv("PATH", savedpath.c_str(), 1);
    unsetenv("PAGER");
    pagedrun r;
    char buf[4096];
    pollfd p = {master, POLLIN, 0};
    ssize_t n;
    while (poll(&p, 1, 100) > 0 && (n = read(master, buf, sizeof buf)) > 0)
        r.terminal.append(buf, static_cast<size_t>(n));
    close(master);
    r.pager = readfile(dir.path + "/paged.txt");
    r.prints = prints;
    return r;
}

// The signals in a SigIgn line of /proc/PID/status.
unsigned long long ignoredset(const std::string &pager)
{
    std::string line = after(pager, "SigIgn:");
    return std::stoull(line, nullptr, 16);
}

// The pager named by $PAGER runs as sh -c runs it (a quoted path, an assignment before
// it, arguments); with $PAGER unset or empty, less from $PATH; where it cannot be
// started (not found, not runnable, no less) the text goes directly to the terminal.
TEST(PagedOutput, RunsThePagerAsTheShellWould)
{
    tempdir dir, empty;
    const std::string script = dir.path + "/pager", blank = dir.path + "/a pager",
                      less = dir.path + "/less", notrunnable = dir.path + "/notrunnable";
    for (const std::string &s : {script, blank, less, notrunnable})
        writefile(s, pagerscript);
    for (const std::string &s : {script, blank, less})
        chmod(s.c_str(), 0755);
    const std::string withless = dir.path + ":/usr/bin:/bin";
    const struct {
        std::string what, pager;
        const char *path;
        std::string args, mark;  // what the pager got; no pager ran when mark is "-"
    } cases[] = {
        {"a plain path", script, nullptr, "", ""},
        {"a quoted path with a blank", "'" + blank + "'", nullptr, "", ""},
        {"an assignment and arguments", "MARK=assigned '" + blank + "' -R -X", nullptr, "-R -X",
         "assigned"},
        {"a pipeline", script + " one | cat", nullptr, "one", ""},
        {"not found (127)", dir.path + "/nosuchpager", nullptr, "", "-"},
        {"not runnable (126)", notrunnable, nullptr, "", "-"},
        {"$PAGER unset: less from PATH", "", withless.c_str(), "", ""},
        {"$PAGER unset and no less", "", empty.path.c_str(), "", "-"},
    };
    for (const auto &c : cases) {
        std::remove((dir.path + "/paged.txt").c_str());
        pagedrun r = runpaged(dir, c.pager.empty() ? nullptr : c.pager.c_str(), c.path);
        if (c.mark == "-") {
            EXPECT_EQ(r.pager, "") << c.what;
            EXPECT_NE(r.terminal.find("the long text\r\nin two lines\r\n"), std::string::npos)
                << c.what << ": not printed directly: " << r.terminal;
        } else {
            EXPECT_EQ(r.terminal, "") << c.what;
            EXPECT_EQ(r.prints, 1) << c.what;
            EXPECT_NE(r.pager.find("args:" + c.args + "\nmark:" + c.mark + "\n"), std::string::npos)
                << c.what << ": " << r.pager;
            EXPECT_EQ(r.pager.substr(r.pager.find('\n', r.pager.find("SigIgn")) + 1), printed)
                << c.what;
        }
    }
    // An empty $PAGER is as if it were unset.
    std::remove((dir.path + "/paged.txt").c_str());
    pagedrun r = runpaged(dir, "", withless.c_str());
    EXPECT_NE(r.pager.find(printed), std::string::npos) << "an empty PAGER: " << r.terminal;
}

// While the pager runs, SIGINT and SIGQUIT (Ctrl-C, Ctrl-\) do not reach the program:
// they are the pager's, which gets them as the program was started with them (handled:
// the default action; ignored: ignored). Afterwards SIGINT, SIGQUIT and SIGPIPE act as
// before.
TEST(PagedOutput, CtrlCIsThePagersWhileItRuns)
{
    tempdir dir;
    const std::string script = dir.path + "/pager";
    writefile(script, pagerscript);
    chmod(script.c_str(), 0755);
    const unsigned long long intbit = 1ULL << (SIGINT - 1), quitbit = 1ULL << (SIGQUIT - 1);
    for (bool ignored : {false, true}) {
        struct sigaction before[3], restored[3];
        const int sigs[3] = {SIGINT, SIGQUIT, SIGPIPE};
        void (*handlers[3])(int) = {oninterrupt, onquit, onpipe};
        for (int i = 0; i < 3; i++) {
            struct sigaction a = {};
            a.sa_handler = ignored && sigs[i] != SIGPIPE ? SIG_IGN : handlers[i];
            sigaction(sigs[i], &a, &before[i]);
        }
        interrupted = quitted = 0;
        setenv("TESTPID", std::to_string(getpid()).c_str(), 1);
        pagedrun r = runpaged(dir, script.c_str(), nullptr);
        unsetenv("TESTPID");
        for (int i = 0; i < 3; i++)
            sigaction(sigs[i], &before[i], &restored[i]);
        EXPECT_EQ(interrupted, 0) << "SIGINT reached the program while the pager ran";
        EXPECT_EQ(quitted, 0) << "SIGQUIT reached the program while the pager ran";
        unsigned long long pagerignores = ignoredset(r.pager);
        EXPECT_EQ((pagerignores & intbit) != 0, ignored) << r.pager;
        EXPECT_EQ((pagerignores & quitbit) != 0, ignored) << r.pager;
        for (int i = 0; i < 3; i++) {
            void (*expected)(int) = ignored && sigs[i] != SIGPIPE ? SIG_IGN : handlers[i];
            EXPECT_EQ(restored[i].sa_handler, expected) << strsignal(sigs[i]) << " not restored";
        }
    }
}

// Started with SIGCHLD ignored, the program cannot learn the pager's exit status: the
// pager ran all the same, and the text is not printed a second time.
TEST(PagedOutput, APagerWhoseStatusIsTakenAwayRan)
{
    tempdir dir;
    const std::string script = dir.path + "/pager";
    writefile(script, pagerscript);
    chmod(script.c_str(), 0755);
    struct sigaction ignore = {}, before;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ignore, &before);
    pagedrun r = runpaged(dir, script.c_str(), nullptr);
    sigaction(SIGCHLD, &before, nullptr);
    EXPECT_EQ(r.terminal, "") << "printed again";
    EXPECT_EQ(r.prints, 1);
    EXPECT_NE(r.pager.find(printed), std::string::npos) << r.pager;
}

// Standard output that is no terminal gets the text directly; no pager runs.
TEST(PagedOutput, NoPagerWhereStandardOutputIsNoTerminal)
{
    tempdir dir;
    const std::string script = dir.path + "/pager", file = dir.path + "/out.txt";
    writefile(script, pagerscript);
    chmod(script.c_str(), 0755);
    setenv("PAGER", script.c_str(), 1);
    writefile(file, "");
    std::fflush(stdout);
    int saved = dup(1);
    FILE *out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    dup2(fileno(out), 1);
    prints = 0;
    paged(print, nullptr);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(out);
    unsetenv("PAGER");
    EXPECT_EQ(readfile(file), printed);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(readfile(dir.path + "/paged.txt"), "");
}

}  // namespace
