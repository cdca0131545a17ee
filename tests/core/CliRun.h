#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "TempHome.h"
#include "ZipBuilder.h"

namespace tarnex::testing {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a shell command in `folder`, standard error kept apart from standard output.
inline CliRun RunShell(const TempHome& home, const std::string& folder,
                       const std::string& command) {
    const std::string errFile = home / "stderr.txt";
    const std::string line = "cd '" + folder + "' && " + command + " 2>'" + errFile + "'";
    CliRun run;
    FILE* pipe = popen(line.c_str(), "r");
    char block[4096];
    while (size_t count = fread(block, 1, sizeof block, pipe)) {
        run.out.append(block, count);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(errFile);
    return run;
}

// Runs tarnex-cli in `folder` with the arguments, which the tests keep free of shell specials.
inline CliRun RunTarnexCli(const TempHome& home, const std::string& folder,
                           const std::string& arguments) {
    return RunShell(home, folder, "'" TARNEX_CLI_PATH "' " + arguments);
}

}  // namespace tarnex::testing
