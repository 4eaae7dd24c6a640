// One row per screen; a new screen adds its row here.
#include "ScreenTable.h"

#include <cstring>

#include "cal25p.h"
#include "cal4p.h"
#include "cal9p.h"
#include "draw.h"

namespace {

// Gives each screen's constructor the same plain function type, so the table can hold it. The
// caller owns the new object.
template <class Screen>
CalMap* Make(CPort* port, const char* display) {
    return new Screen(port, display);
}

const tagScreenMaker kScreens[] = {
    {"Cal", Make<CCal4P>},
    {"Linz9", Make<CLinz9Cal>},
    {"Linz", Make<CLinz25Cal>},
    {"Draw", Make<CDrawTest>},
};

}  // namespace

const tagScreenMaker* FindScreenMaker(const char* name) {
    // Names match whole and by case: "Linz" does not find "Linz9".
    for (const tagScreenMaker& maker : kScreens) {
        if (std::strcmp(maker.name, name) == 0) return &maker;
    }
    return nullptr;
}
