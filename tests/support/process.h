// Running the built programs as a user meets them: as processes in a folder of table files.
#ifndef DES_TESTS_PROCESS_H
#define DES_TESTS_PROCESS_H

#include <ostream>
#include <string>
#include <vector>

struct runresult {
    std::string out;  // standard output, byte for byte
    std::string err;  // standard error
    int status;       // exit status, or 128 + the signal that ended the process
};

// A run as a failure message shows it: the exit status and both streams, control bytes
// other than line breaks as \xNN.
std::ostream &operator<<(std::ostream &o, const runresult &r);
std::string describe(const runresult &r);

// Where the built programs and their table files are.
std::string bindir();
// Where the shipped table files are in the source tree.
std::string tabledir();

// Run a program (a name in bindir) in `dir`, in a new session without a controlling
// terminal, with `input` on a pipe as standard input. Standard output goes to a pipe,
// or to the file `stdoutto` names, or nowhere (closed) when that is "-".
// A sanitizer's report on standard error fails the calling test.
runresult runprogram(const std::string &program, const std::string &input,
                     const std::string &dir = bindir(), const std::string &stdoutto = "");

// The same for any command: argv[0] is the path of the executable. With `stdinfd`, the
// command's standard input is that descriptor instead (and `input` is not used).
runresult runcommand(const std::vector<std::string> &argv, const std::string &input,
                     const std::string &dir, const std::string &stdoutto = "", int stdinfd = -1);

// Run a tool of bindir (destrace, desprobe, desattack) with the arguments in `dir`,
// `input` on standard input.
runresult runtool(const std::string &name, const std::vector<std::string> &args,
                  const std::string &dir = bindir(), const std::string &input = "");

// Whether a program a test needs (mingw-w64, wine, strace, python3) was found where the
// build looked for it (`path` not empty). Where it was not, the test is skipped, saying
// what to install (`what`); with DES_REQUIRE_TOOLS=1 in the environment (CI) it fails
// instead. A test returns at once when this is false.
bool tool(const std::string &path, const std::string &what);

// A fresh empty folder, removed with everything in it when the object goes.
struct tempdir {
    std::string path;
    tempdir();
    ~tempdir();
    tempdir(const tempdir &) = delete;
    tempdir &operator=(const tempdir &) = delete;
};

// What standard error says when a table file can't be opened in the working directory
// `dir`: where the files are looked for and where the build put them.
std::string wherehint(const std::string &dir);

// Read a whole file; write one.
std::string readfile(const std::string &path);
void writefile(const std::string &path, const std::string &content);

// The whitespace-separated tokens of a shipped table file.
std::vector<std::string> tabletokens(const std::string &name);
// Copy the four shipped table files into dir, all but the one named `missing` (if any).
void copytables(const std::string &dir, const std::string &missing = "");

// The 64 binary digits of 16 hexadecimal digits, as the bits lines show them.
std::string bits(const std::string &hex);
// A result line as BINTOHEX prints it: each digit followed by three blanks.
std::string spaced(const std::string &hex);
// The digits of a result line, without the blanks.
std::string digits(const std::string &resultline);
// What follows `label` on the line where it first stands ("" when it does not).
std::string after(const std::string &out, const std::string &label);

#endif
