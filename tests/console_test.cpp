// The console layer's rules for each console state, called directly: the Windows
// console cannot be reached under wine with pipes, and both layers follow these rules.
#include <vector>

#include <gtest/gtest.h>

#include "consolerules.h"

namespace {

TEST(ConsoleRules, ClearAndWaitOnlyWhereStandardOutputIsTheConsole)
{
    EXPECT_EQ(seesdialogue(1), 1);
    EXPECT_EQ(seesdialogue(0), 0);
}

// "Press ENTER" is flushed before the key is read, and also where no key is read; the
// key is read only where a person sees the dialogue and there is a keyboard.
TEST(ConsoleRules, TheWaitFlushesThePromptBeforeTheKeyIsRead)
{
    const struct {
        int outputisconsole, haskeyboard;
        std::vector<waitstep> steps;
    } cases[] = {{1, 1, {waitflush, waitkey}},
                 {1, 0, {waitflush}},
                 {0, 1, {waitflush}},
                 {0, 0, {waitflush}}};
    for (const auto &c : cases) {
        waitstep steps[2];
        int n = waitsteps(c.outputisconsole, c.haskeyboard, steps);
        EXPECT_EQ(std::vector<waitstep>(steps, steps + n), c.steps)
            << c.outputisconsole << " " << c.haskeyboard;
    }
}

// What arrives with the key is taken while it comes within 100 ms of what came before,
// for one second after the key at most.
TEST(ConsoleRules, WhatArrivesWithTheKeyIsTakenForOneSecondAtMost)
{
    const struct {
        long sincekey;
        int more;
    } cases[] = {{0, 100}, {500, 100}, {900, 100}, {901, 99}, {999, 1}, {1000, 0}, {60000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(waitmore(c.sincekey), c.more) << c.sincekey;
}

// The Windows console takes the bytes of a paste while they come within 100 ms of the
// last one, for one second after the key at most: the rule waitmore gives the POSIX
// terminal, as steps.
TEST(ConsoleRules, TheWindowsConsoleTakesAPasteByTheSameRule)
{
    const struct {
        long sincekey, sincelast;
        int waiting;
        pastestep next;
    } cases[] = {{0, 0, 1, pastetake},    {0, 0, 0, pastepoll},    {50, 99, 0, pastepoll},
                 {150, 100, 0, pasteend}, {150, 99, 1, pastetake}, {999, 5, 1, pastetake},
                 {999, 98, 0, pastepoll}, {1000, 0, 1, pasteend},  {1000, 0, 0, pasteend},
                 {60000, 0, 1, pasteend}, {120, 120, 1, pastetake}};
    for (const auto &c : cases) {
        EXPECT_EQ(pastenext(c.sincekey, c.sincelast, c.waiting), c.next)
            << c.sincekey << " " << c.sincelast << " " << c.waiting;
    }
    // Where nothing waits, the console ends its wait where the terminal's poll, started
    // at the last byte, would time out.
    for (long key = 0; key <= 1100; key += 10)
        for (long last = 0; last <= key && last <= 200; last += 10) {
            int timeout = waitmore(key - last);
            bool pollended = timeout == 0 || last >= timeout;
            EXPECT_EQ(pastenext(key, last, 0) == pasteend, pollended) << key << " " << last;
        }
}

// A Windows program's standard stream is the console only where it is a character
// device with a console mode: not NUL, not a serial port, not a pipe or a file.
TEST(ConsoleRules, OnlyTheConsoleIsAConsoleOnWindows)
{
    const struct {
        const char *what;
        int characterdevice, consolemode, console;
    } cases[] = {
        {"the console", 1, 1, 1}, {"NUL or a serial port", 1, 0, 0}, {"a pipe or a file", 0, 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(windowsconsole(c.characterdevice, c.consolemode), c.console) << c.what;
}

// A pager the command interpreter could not start: sh's 126 and 127, cmd's 9009 and -1;
// any other exit code is the pager's own (it ran).
TEST(ConsoleRules, APagerTheInterpreterCouldNotStart)
{
    const struct {
        int exitcode, windows, notstarted;
    } cases[] = {{126, 0, 1}, {127, 0, 1}, {0, 0, 0},   {1, 0, 0},    {2, 0, 0},
                 {125, 0, 0}, {128, 0, 0}, {130, 0, 0}, {9009, 0, 0}, {9009, 1, 1},
                 {-1, 1, 1},  {0, 1, 0},   {1, 1, 0},   {127, 1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(interpreternotstarted(c.exitcode, c.windows), c.notstarted)
            << c.exitcode << (c.windows ? " (cmd)" : " (sh)");
}

}  // namespace
