// The attacker's view of the standard tables, made once, for the tests of the attacker.
#ifndef DES_TESTS_STANDARDVIEW_H
#define DES_TESTS_STANDARDVIEW_H

#include "standard.h"
#include "view.h"

inline cipherview *standardview()
{
    static cipherview v;
    static bool made = false;
    if (!made) {
        destables e;
        standardstate(&e);
        made = viewmake(&e, &v);
    }
    return &v;
}

#endif
