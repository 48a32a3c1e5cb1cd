// The table files read two ways, for the tests and the reader's fuzz target to compare:
// by the engine's reader, and as simply as it can be written.
#ifndef DES_TESTS_TABLEREADING_H
#define DES_TESTS_TABLEREADING_H

#include <string>
#include <vector>

// What "%d" makes of `bytes` as the table file `file` (hex.dat, desinp.dat, ksinpu.dat or
// cyfuni.dat), reading one integer after the other from the file's first 1048576 bytes:
// the message the programs print for its first problem, or "" with every integer the
// file needs in *values, in file order.
std::string simplereading(const std::string &file, const std::string &bytes,
                          std::vector<int> *values);

// The engine's reader on the table file `file` in the working directory: the message
// glmessage gives for its problem, or "" with the tables it filled in *values, in the
// order of the file.
std::string enginereading(const std::string &file, std::vector<int> *values);

#endif
