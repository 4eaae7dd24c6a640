/*
 * Hands the command line to PivaneMain and returns its result.
 */
#include "Calib.h"

int main(int argc, char** argv) { return PivaneMain(argc, argv); }
