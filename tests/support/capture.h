// What code run in the test's own process prints on standard output, caught.
#ifndef DES_TESTS_CAPTURE_H
#define DES_TESTS_CAPTURE_H

#include <cstdio>
#include <string>

#include <unistd.h>

// Run print() with standard output going to a temporary file; what it printed.
template <typename Print> std::string captured(Print print)
{
    fflush(stdout);
    FILE *file = tmpfile();
    if (file == nullptr)
        return "(no temporary file)";
    int saved = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
    print();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    rewind(file);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, file)) > 0)
        text.append(buf, n);
    fclose(file);
    return text;
}

#endif
