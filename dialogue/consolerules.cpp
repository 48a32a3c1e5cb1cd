// What the console layer decides, from the console's state alone.
#include "consolerules.h"

int seesdialogue(int outputisconsole) { return outputisconsole != 0; }

int waitsteps(int outputisconsole, int haskeyboard, waitstep *steps)
{
    int n = 0;
    steps[n++] = waitflush;
    if (seesdialogue(outputisconsole) && haskeyboard)
        steps[n++] = waitkey;
    return n;
}

// How long the input stays quiet before the key is taken whole, and how long after
// the key the wait takes what arrives at most, in milliseconds.
static const long quiet = 100, longest = 1000;

int waitmore(long sincekey)
{
    long left = longest - sincekey;
    if (left <= 0)
        return 0;
    return static_cast<int>(left < quiet ? left : quiet);
}

pastestep pastenext(long sincekey, long sincelast, int waiting)
{
    if (sincekey >= longest)
        return pasteend;
    if (waiting)
        return pastetake;
    return sincelast >= quiet ? pasteend : pastepoll;
}

int windowsconsole(int characterdevice, int hasconsolemode)
{
    return characterdevice != 0 && hasconsolemode != 0;
}

int interpreternotstarted(int exitcode, int windows)
{
    if (windows)
        return exitcode == -1 || exitcode == 9009;
    return exitcode == 126 || exitcode == 127;
}
