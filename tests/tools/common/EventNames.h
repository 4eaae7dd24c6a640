// Our own names of the evdev event types, codes and properties, both ways, for the event
// reader's output and the uinput helper's input. A code without a name prints as PREFIX_0xNNN.
#ifndef TOVINIX_TOOLS_EVENTNAMES_H
#define TOVINIX_TOOLS_EVENTNAMES_H

#include <string>

namespace evnames {
std::string TypeName(int type);            // "EV_ABS"
std::string CodeName(int type, int code);  // "ABS_X", "BTN_TOUCH", "SYN_REPORT"
std::string PropName(int prop);            // "INPUT_PROP_DIRECT"
int CodeMax(int type);                     // highest code of a type, -1 when it has none
// Name (or PREFIX_0xNNN) back to a number; -1 when unknown.
int TypeFromName(const std::string& name);
int CodeFromName(int type, const std::string& name);
int PropFromName(const std::string& name);
}  // namespace evnames

#endif
