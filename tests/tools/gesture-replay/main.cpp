// gesture-replay CASEFILE: runs the recognizer calls of a case file (- for standard input).
#include <fstream>
#include <iostream>
#include <string>

#include "GestureReplay.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: gesture-replay CASEFILE\n";
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream file;
    if (path != "-") {
        file.open(path);
        if (!file) {
            std::cerr << "gesture-replay: cannot open " << path << "\n";
            // The same status as for bad usage, which leaves 1 to mean a malformed line in the
            // case file.
            return 2;
        }
    }
    std::string error;
    const int status = RunGestureReplay(path == "-" ? std::cin : file, std::cout, error);
    // Puts the results ahead of the error message when both streams end up in the same place.
    std::cout.flush();
    if (status != 0) std::cerr << "gesture-replay: " << error << "\n";
    return status;
}
