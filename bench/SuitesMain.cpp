// tarnex_make_suites FOLDER N, or tarnex_make_suites --big FILE ENTRIES: the benchmarks' suites,
// for the drivers that need no window program (see BenchSuites.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchSuites.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--big") == 0) {
        return tarnex::bench::makeBigSuite(argv[2], std::atoi(argv[3]));
    }
    if (argc != 3) {
        std::fputs("usage: tarnex_make_suites FOLDER N | --big FILE ENTRIES\n", stderr);
        return 2;
    }
    return tarnex::bench::makeSuites(argv[1], std::atoi(argv[2]));
}
