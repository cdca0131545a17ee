#pragma once

#include <string>
#include <vector>

namespace tarnex::cli {

// "-j N", "-jN", "--jobs N" and "--jobs=N" taken out of the arguments (before any "--"): how
// many archives are converted at once.
struct JobsOption {
    unsigned workers = 0;           // 0: as many as the machine has cores
    std::string badValue;           // the argument that is no count of workers, when one is
    std::vector<const char*> rest;  // the other arguments, argv[0] first
};

JobsOption TakeJobsOption(int argc, char** argv);

}  // namespace tarnex::cli
