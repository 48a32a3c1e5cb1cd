#include "checks.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include <gtest/gtest.h>

#include "process.h"

void fits80(const std::string &text, const std::string &what)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t columns = 0;
        for (char c : line)
            columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;  // not a continuation
        EXPECT_LE(columns, 80u) << what << ": " << line;
    }
}

std::string jsonquery(const std::string &json, const std::string &expression)
{
    if (!tool(DES_PYTHON, "python3 (Debian package python3)"))
        return "";
    runresult r = runcommand({DES_PYTHON, "-c",
                              "import json, sys\n"
                              "j = json.load(sys.stdin)\n"
                              "print(" +
                                  expression + ")"},
                             json, bindir());
    EXPECT_EQ(r.status, 0) << "python3 could not read the JSON or the expression " << expression
                           << ":\n"
                           << r.err << "\nJSON:\n"
                           << json;
    std::string value = r.out;
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

std::string crlf(const std::string &lf)
{
    std::string s;
    for (char c : lf)
        s += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return s;
}

std::string lf(const std::string &crlf)
{
    std::string s;
    for (size_t i = 0; i < crlf.size(); i++)
        if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n'))
            s += crlf[i];
    return s;
}

std::string captured(int fd, const std::function<void()> &call)
{
    std::fflush(stdout);
    std::fflush(stderr);
    FILE *file = std::tmpfile();
    int saved = dup(fd);
    if (file == nullptr || saved < 0 || dup2(fileno(file), fd) < 0)
        throw std::runtime_error("captured: no temporary file");
    call();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved, fd);
    close(saved);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}
