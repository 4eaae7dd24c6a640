// Placeholder until the logger lands.
#include "DebugPrint.h"

uint32_t DebugLevel = 1;
uint8_t ShowDebugPosition = 0;
char LogPath[kLogPathSize];

void DebugPrint(int, const char*, ...) {}
void ErrorPrint(int, const char*, ...) {}
void printDBGLevelHead(FILE*, int) {}
void printDBGLevelHead(int) {}
