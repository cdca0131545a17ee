// tarnex_make_suites FOLDER N: the benchmarks' suites, for the drivers that need no window
// program (see BenchSuites.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSuites.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tarnex_make_suites FOLDER N\n", stderr);
        return 2;
    }
    return tarnex::bench::makeSuites(argv[1], std::atoi(argv[2]));
}
