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

int waitmore(long sincekey)
{
    const long quiet = 100, longest = 1000;
    long left = longest - sincekey;
    if (left <= 0)
        return 0;
    return static_cast<int>(left < quiet ? left : quiet);
}
