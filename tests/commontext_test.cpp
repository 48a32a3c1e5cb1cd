// common/text.h in the test's own process: text wrapped within 80 columns.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "text.h"

namespace {

// The lines of printed text.
std::vector<std::string> linesof(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The characters of UTF-8 text (every byte that is no continuation byte).
size_t characters(const std::string &s)
{
    size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(PrintWrapped, BreaksAtBlanksWithinEightyColumnsKeepingEveryWord)
{
    const std::string e = "\xc3\xa9";  // e-acute, two bytes, one column
    std::string e100;
    for (int i = 0; i < 100; i++)
        e100 += e;
    const struct {
        const char *what;
        std::string label;
        std::string word;  // the text is 30 of them, or this one word when `alone`
        int hang;
        bool alone;
    } cases[] = {
        {"a label longer than the hang", "Key search: ", "abcdefgh,", 2, false},
        {"a label as long as the hang", "Tables: ", "abcdefgh,", 8, false},
        {"characters of two bytes count one column each", "Tables from ",
         e + e + e + e + e + e + e + e, 2, false},
        {"a word longer than a line is cut", "Tables from ", "/" + std::string(150, 'x') + ":", 2,
         true},
        {"and cut between characters", "Tables from ", e100 + e100, 2, true},
    };
    for (const auto &c : cases) {
        std::string text = c.word;
        for (int i = 1; !c.alone && i < 30; i++)
            text += " " + c.word;
        std::string out = captured([&] { printwrapped(c.label.c_str(), c.hang, text.c_str()); });
        std::vector<std::string> lines = linesof(out);
        ASSERT_GE(lines.size(), 2u) << c.what;
        EXPECT_EQ(out.back(), '\n') << c.what;
        EXPECT_EQ(lines[0].substr(0, c.label.size()), c.label) << c.what;
        std::string joined;
        for (size_t i = 0; i < lines.size(); i++) {
            const std::string &line = lines[i];
            EXPECT_LE(characters(line), 80u) << c.what << ": " << line;
            EXPECT_NE(static_cast<unsigned char>(line.back()) & 0xC0, 0xC0) << "a character cut";
            std::string rest = line.substr(i == 0 ? c.label.size() : static_cast<size_t>(c.hang));
            if (i > 0) {
                EXPECT_EQ(line.substr(0, static_cast<size_t>(c.hang)),
                          std::string(static_cast<size_t>(c.hang), ' '))
                    << c.what;
                EXPECT_NE(rest[0], ' ') << c.what << ": the blanks between words kept";
            }
            // Lines end at a blank, or within a word too long for a line; a line that
            // ends at a blank is full: the next word would not have fitted.
            if (!c.alone && i + 1 < lines.size()) {
                EXPECT_GT(characters(line) + 1 + characters(c.word), 80u) << c.what;
            }
            joined += (joined.empty() || c.alone ? "" : " ") + rest;
        }
        EXPECT_EQ(joined, text) << c.what << "\n" << out;
    }
}

}  // namespace
