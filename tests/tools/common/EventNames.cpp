#include "EventNames.h"

#include <linux/input.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

struct Name {
    int value;
    const char* text;
};
#define N(x) \
    { x, #x }

const Name kTypes[] = {N(EV_SYN), N(EV_KEY), N(EV_REL), N(EV_ABS), N(EV_MSC), N(EV_SW),
                       N(EV_LED), N(EV_SND), N(EV_REP), N(EV_FF),  N(EV_PWR), N(EV_FF_STATUS)};
const Name kSyn[] = {N(SYN_REPORT), N(SYN_CONFIG), N(SYN_MT_REPORT), N(SYN_DROPPED)};
const Name kKeys[] = {N(KEY_ESC),
                      N(KEY_1),
                      N(KEY_2),
                      N(KEY_3),
                      N(KEY_4),
                      N(KEY_5),
                      N(KEY_6),
                      N(KEY_7),
                      N(KEY_8),
                      N(KEY_9),
                      N(KEY_0),
                      N(KEY_MINUS),
                      N(KEY_EQUAL),
                      N(KEY_BACKSPACE),
                      N(KEY_TAB),
                      N(KEY_Q),
                      N(KEY_W),
                      N(KEY_E),
                      N(KEY_R),
                      N(KEY_T),
                      N(KEY_Y),
                      N(KEY_U),
                      N(KEY_I),
                      N(KEY_O),
                      N(KEY_P),
                      N(KEY_LEFTBRACE),
                      N(KEY_RIGHTBRACE),
                      N(KEY_ENTER),
                      N(KEY_LEFTCTRL),
                      N(KEY_A),
                      N(KEY_S),
                      N(KEY_D),
                      N(KEY_F),
                      N(KEY_G),
                      N(KEY_H),
                      N(KEY_J),
                      N(KEY_K),
                      N(KEY_L),
                      N(KEY_SEMICOLON),
                      N(KEY_APOSTROPHE),
                      N(KEY_GRAVE),
                      N(KEY_LEFTSHIFT),
                      N(KEY_BACKSLASH),
                      N(KEY_Z),
                      N(KEY_X),
                      N(KEY_C),
                      N(KEY_V),
                      N(KEY_B),
                      N(KEY_N),
                      N(KEY_M),
                      N(KEY_COMMA),
                      N(KEY_DOT),
                      N(KEY_SLASH),
                      N(KEY_RIGHTSHIFT),
                      N(KEY_KPASTERISK),
                      N(KEY_LEFTALT),
                      N(KEY_SPACE),
                      N(KEY_CAPSLOCK),
                      N(KEY_F1),
                      N(KEY_F2),
                      N(KEY_F3),
                      N(KEY_F4),
                      N(KEY_F5),
                      N(KEY_F6),
                      N(KEY_F7),
                      N(KEY_F8),
                      N(KEY_F9),
                      N(KEY_F10),
                      N(KEY_F11),
                      N(KEY_F12),
                      N(KEY_RIGHTCTRL),
                      N(KEY_RIGHTALT),
                      N(KEY_HOME),
                      N(KEY_UP),
                      N(KEY_PAGEUP),
                      N(KEY_LEFT),
                      N(KEY_RIGHT),
                      N(KEY_END),
                      N(KEY_DOWN),
                      N(KEY_PAGEDOWN),
                      N(KEY_INSERT),
                      N(KEY_DELETE),
                      N(KEY_MUTE),
                      N(KEY_VOLUMEDOWN),
                      N(KEY_VOLUMEUP),
                      N(KEY_POWER),
                      N(KEY_LEFTMETA),
                      N(KEY_RIGHTMETA),
                      N(KEY_BACK),
                      N(KEY_FORWARD),
                      N(KEY_ZOOMIN),
                      N(KEY_ZOOMOUT),
                      N(BTN_0),
                      N(BTN_1),
                      N(BTN_2),
                      N(BTN_3),
                      N(BTN_4),
                      N(BTN_5),
                      N(BTN_6),
                      N(BTN_7),
                      N(BTN_8),
                      N(BTN_9),
                      N(BTN_LEFT),
                      N(BTN_RIGHT),
                      N(BTN_MIDDLE),
                      N(BTN_SIDE),
                      N(BTN_EXTRA),
                      N(BTN_FORWARD),
                      N(BTN_BACK),
                      N(BTN_TASK),
                      N(BTN_TRIGGER),
                      N(BTN_THUMB),
                      N(BTN_THUMB2),
                      N(BTN_TOP),
                      N(BTN_TOP2),
                      N(BTN_PINKIE),
                      N(BTN_BASE),
                      N(BTN_BASE2),
                      N(BTN_BASE3),
                      N(BTN_BASE4),
                      N(BTN_BASE5),
                      N(BTN_BASE6),
                      N(BTN_DEAD),
                      N(BTN_SOUTH),
                      N(BTN_EAST),
                      N(BTN_C),
                      N(BTN_NORTH),
                      N(BTN_WEST),
                      N(BTN_Z),
                      N(BTN_TL),
                      N(BTN_TR),
                      N(BTN_TL2),
                      N(BTN_TR2),
                      N(BTN_SELECT),
                      N(BTN_START),
                      N(BTN_MODE),
                      N(BTN_THUMBL),
                      N(BTN_THUMBR),
                      N(BTN_TOOL_PEN),
                      N(BTN_TOOL_RUBBER),
                      N(BTN_TOOL_BRUSH),
                      N(BTN_TOOL_PENCIL),
                      N(BTN_TOOL_AIRBRUSH),
                      N(BTN_TOOL_FINGER),
                      N(BTN_TOOL_MOUSE),
                      N(BTN_TOOL_LENS),
                      N(BTN_TOOL_QUINTTAP),
                      N(BTN_STYLUS3),
                      N(BTN_TOUCH),
                      N(BTN_STYLUS),
                      N(BTN_STYLUS2),
                      N(BTN_TOOL_DOUBLETAP),
                      N(BTN_TOOL_TRIPLETAP),
                      N(BTN_TOOL_QUADTAP),
                      N(BTN_GEAR_DOWN),
                      N(BTN_GEAR_UP)};
const Name kRel[] = {N(REL_X),  N(REL_Y),      N(REL_Z),    N(REL_RX),    N(REL_RY),
                     N(REL_RZ), N(REL_HWHEEL), N(REL_DIAL), N(REL_WHEEL), N(REL_MISC)};
const Name kAbs[] = {N(ABS_X),
                     N(ABS_Y),
                     N(ABS_Z),
                     N(ABS_RX),
                     N(ABS_RY),
                     N(ABS_RZ),
                     N(ABS_THROTTLE),
                     N(ABS_RUDDER),
                     N(ABS_WHEEL),
                     N(ABS_GAS),
                     N(ABS_BRAKE),
                     N(ABS_HAT0X),
                     N(ABS_HAT0Y),
                     N(ABS_HAT1X),
                     N(ABS_HAT1Y),
                     N(ABS_HAT2X),
                     N(ABS_HAT2Y),
                     N(ABS_HAT3X),
                     N(ABS_HAT3Y),
                     N(ABS_PRESSURE),
                     N(ABS_DISTANCE),
                     N(ABS_TILT_X),
                     N(ABS_TILT_Y),
                     N(ABS_TOOL_WIDTH),
                     N(ABS_VOLUME),
                     N(ABS_MISC),
                     N(ABS_MT_SLOT),
                     N(ABS_MT_TOUCH_MAJOR),
                     N(ABS_MT_TOUCH_MINOR),
                     N(ABS_MT_WIDTH_MAJOR),
                     N(ABS_MT_WIDTH_MINOR),
                     N(ABS_MT_ORIENTATION),
                     N(ABS_MT_POSITION_X),
                     N(ABS_MT_POSITION_Y),
                     N(ABS_MT_TOOL_TYPE),
                     N(ABS_MT_BLOB_ID),
                     N(ABS_MT_TRACKING_ID),
                     N(ABS_MT_PRESSURE),
                     N(ABS_MT_DISTANCE),
                     N(ABS_MT_TOOL_X),
                     N(ABS_MT_TOOL_Y)};
const Name kMsc[] = {N(MSC_SERIAL), N(MSC_PULSELED), N(MSC_GESTURE), N(MSC_RAW), N(MSC_SCAN), N(MSC_TIMESTAMP)};
const Name kLed[] = {N(LED_NUML), N(LED_CAPSL), N(LED_SCROLLL), N(LED_COMPOSE), N(LED_KANA)};
const Name kSnd[] = {N(SND_CLICK), N(SND_BELL), N(SND_TONE)};
const Name kRep[] = {N(REP_DELAY), N(REP_PERIOD)};
const Name kProps[] = {N(INPUT_PROP_POINTER),      N(INPUT_PROP_DIRECT),       N(INPUT_PROP_BUTTONPAD),
                       N(INPUT_PROP_SEMI_MT),      N(INPUT_PROP_TOPBUTTONPAD), N(INPUT_PROP_POINTING_STICK),
                       N(INPUT_PROP_ACCELEROMETER)};
#undef N

// Points into the constant arrays above, so copies stay valid. A null names goes with count 0,
// which keeps the search loops from reading it.
struct Table {
    const Name* names;
    size_t count;
    const char* prefix;  // for codes without a name
    int max;
};
// The array reference lets the compiler deduce n, so a name added to an array is counted without
// another change.
template <size_t n>
Table MakeTable(const Name (&names)[n], const char* prefix, int max) {
    return Table{names, n, prefix, max};
}

Table TableOf(int type) {
    switch (type) {
        case EV_SYN: return MakeTable(kSyn, "SYN", SYN_MAX);
        case EV_KEY: return MakeTable(kKeys, "KEY", KEY_MAX);
        case EV_REL: return MakeTable(kRel, "REL", REL_MAX);
        case EV_ABS: return MakeTable(kAbs, "ABS", ABS_MAX);
        case EV_MSC: return MakeTable(kMsc, "MSC", MSC_MAX);
        // No names are kept for switches, so code 0 prints as SW_0x000.
        case EV_SW: return Table{nullptr, 0, "SW", SW_MAX};
        case EV_LED: return MakeTable(kLed, "LED", LED_MAX);
        case EV_SND: return MakeTable(kSnd, "SND", SND_MAX);
        case EV_REP: return MakeTable(kRep, "REP", REP_MAX);
        case EV_FF: return Table{nullptr, 0, "FF", FF_MAX};
        // Codes of such a type still print, 5 as CODE_0x005, but cannot be read back: no value is
        // both at least 0 and at most -1.
        default: return Table{nullptr, 0, "CODE", -1};
    }
}

std::string Lookup(const Name* names, size_t count, int value, const char* prefix) {
    for (size_t i = 0; i < count; ++i)
        if (names[i].value == value) return names[i].text;
    // Room for the longest case: INPUT_PROP, _0x and eight digits take 21 characters and the
    // terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%s_0x%03x", prefix, static_cast<unsigned>(value));
    return text;
}

// Exact, case-sensitive names come first. Otherwise KEY_0x2c0 with prefix KEY leaves 2c0, which is
// 704 and within KEY_MAX (767). Digits that overflow become LONG_MAX and fail the max test.
int Reverse(const Name* names, size_t count, const std::string& name, const char* prefix, int max) {
    for (size_t i = 0; i < count; ++i)
        if (name == names[i].text) return names[i].value;
    std::string numbered = std::string(prefix) + "_0x";
    // The size test refuses a bare "KEY_0x": strtol would turn the empty rest into 0 with end at
    // the terminator, which would pass as code 0.
    if (name.compare(0, numbered.size(), numbered) == 0 && name.size() > numbered.size()) {
        char* end = nullptr;
        long value = std::strtol(name.c_str() + numbered.size(), &end, 16);
        if (*end == '\0' && value >= 0 && value <= max) return static_cast<int>(value);
    }
    return -1;
}

}  // namespace

namespace evnames {

std::string TypeName(int type) { return Lookup(kTypes, std::size(kTypes), type, "EV"); }

std::string CodeName(int type, int code) {
    Table t = TableOf(type);
    return Lookup(t.names, t.count, code, t.prefix);
}

std::string PropName(int prop) { return Lookup(kProps, std::size(kProps), prop, "INPUT_PROP"); }

int CodeMax(int type) { return TableOf(type).max; }

int TypeFromName(const std::string& name) { return Reverse(kTypes, std::size(kTypes), name, "EV", EV_MAX); }

int CodeFromName(int type, const std::string& name) {
    Table t = TableOf(type);
    return Reverse(t.names, t.count, name, t.prefix, t.max);
}

int PropFromName(const std::string& name) {
    return Reverse(kProps, std::size(kProps), name, "INPUT_PROP", INPUT_PROP_MAX);
}

}  // namespace evnames
