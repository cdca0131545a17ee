// Makes the test keys and certificates once for a whole test run: MakeTestPki FOLDER.
#include <cstdio>
#include <filesystem>

#include "TestPki.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: MakeTestPki FOLDER\n", stderr);
        return 2;
    }
    std::error_code error;
    std::filesystem::remove_all(argv[1], error);
    std::filesystem::create_directories(argv[1], error);
    if (error || !tarnex::testing::writeNewTestPki(argv[1])) {
        std::fprintf(stderr, "MakeTestPki: cannot write the keys into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
