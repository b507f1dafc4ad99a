// zm_datagen FOLDER: writes the demo data tree into FOLDER.
#include "tools/datagen/datagen.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zm_datagen FOLDER\n");
        return 2;
    }
    std::string error;
    if (!datagen::WriteDataTree(argv[1], &error)) {
        std::fprintf(stderr, "zm_datagen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
