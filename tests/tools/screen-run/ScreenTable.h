// The screens screen-run can make, by the name a test gives.
#ifndef TOVINIX_TESTS_SCREENTABLE_H
#define TOVINIX_TESTS_SCREENTABLE_H

#include "calmap.h"

struct tagScreenMaker {
    const char* name;
    CalMap* (*make)(CPort* port, const char* display);
};

// Null for an unknown name.
const tagScreenMaker* FindScreenMaker(const char* name);

#endif
