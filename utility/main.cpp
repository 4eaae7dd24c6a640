// TovinixU, the touch controllers' settings dialog.
#include "ctouch.h"

int main(int argc, char** argv) { return TovinixUMain(argc, argv); }
