// mkdemo FOLDER: writes a complete demo game folder (see demo_folder.h).
#include "tools/mkdemo/demo_folder.h"

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdemo FOLDER\n");
        return 2;
    }
    std::string error;
    if (!mkdemo::WriteDemoFolder(argv[1], error)) {
        std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
