// The header and general section of the settings file.
#ifndef TOVINIX_DAEMON_MAININI_H
#define TOVINIX_DAEMON_MAININI_H

#include "DaemonParam.h"

constexpr char kSettingsFilePath[] = "/etc/TovinixL.ini";
constexpr char kSettingsHeader[] = "[TovinixL.ini]";

// Reads the general keys of the settings file into the block and the log globals; what the
// file does not give keeps its value.
void ReadMainIni(tagDaemonParam* param);
// The same from another file.
void ReadMainIniFrom(tagDaemonParam* param, const char* path);

#endif
