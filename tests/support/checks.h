// What tests check of a program's output, in one place: lines within 80 columns, JSON
// read by python3's json module, and the line ends of a Windows program.
#ifndef DES_TESTS_CHECKS_H
#define DES_TESTS_CHECKS_H

#include <functional>
#include <string>

// Expect every line of text within 80 columns (characters of UTF-8, a CR before the
// line break not counted); a failure names `what` and the line.
void fits80(const std::string &text, const std::string &what);

// The value of a python3 expression over the JSON text `json`, bound to j (for example
// "j['rounds'], len(j['keys'])"), as print() writes it, without the last line break.
// JSON that python3's json module cannot read fails the calling test, with the error.
std::string jsonquery(const std::string &json, const std::string &expression);

// Text with each LF as CR LF, as a terminal shows it and Windows' text mode writes it;
// and back: each CR LF as LF.
std::string crlf(const std::string &lf);
std::string lf(const std::string &crlf);

// What a call in this process writes on the descriptor fd (1 or 2: standard output or
// standard error, through stdio or not).
std::string captured(int fd, const std::function<void()> &call);

#endif
