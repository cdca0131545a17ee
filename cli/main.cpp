// tarnex-cli: converts archives, and folders of archives, without a window. One line a job on
// standard output: its status text, a tab, the archive's path.
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ConversionPass.h"
#include "FolderScan.h"
#include "JobTable.h"
#include "Paths.h"
#include "StringTable.h"

namespace {

constexpr const char* kUsage =
    "Usage: tarnex-cli [--] PATH...\n"
    "Writes a JAD descriptor beside each MIDlet suite archive (JAR).\n"
    "A PATH that is a folder is searched, sub-folders included, for archives.\n"
    "Prints one line a job: the status, a tab, the archive's path (control characters\n"
    "and backslashes escaped as ls -b does).\n"
    "Exit status: 0 when every job is done, 1 when any is not, 2 for a usage error.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

enum class Parse { Run, Help, Version, Error };

Parse ParseArguments(int argc, char** argv, std::vector<std::string>& paths) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "--help") {
            return Parse::Help;
        } else if (!optionsEnded && argument == "--version") {
            return Parse::Version;
        } else if (argument.empty()) {
            // Mostly an unset variable: taking it as the current folder would convert far more
            // than was asked for.
            std::fprintf(stderr, "%s\n", tarnex::LoadString(tarnex::kTextCliEmptyPath).c_str());
            return Parse::Error;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "tarnex-cli: unknown option '%s'\n", argument.c_str());
            return Parse::Error;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.empty()) {
        std::fputs("tarnex-cli: no archive or folder given\n", stderr);
        return Parse::Error;
    }
    return Parse::Run;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder is searched as "add folder" searches it; anything else is one job. A folder that
// cannot be read is reported and makes the run fail.
void AddJobs(tarnex::JobTable& jobs, const std::string& argument, bool& allRead) {
    const std::string path = tarnex::MakeAbsolute(argument);
    if (!IsFolder(path)) {
        jobs.AddJob(path);
        return;
    }
    std::string folder = path;
    if (folder.ends_with('/')) {
        folder.pop_back();
    }
    tarnex::ScanFolder(
        folder, [&jobs](const std::string& found) { jobs.AddJob(found); },
        [&allRead](const std::string& unreadable, int error) {
            allRead = false;
            std::fprintf(stderr, tarnex::LoadString(tarnex::kTextCliUnreadableFolder).c_str(),
                         tarnex::PrintablePath(unreadable).c_str(), std::strerror(error));
            std::fputc('\n', stderr);
        });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    switch (ParseArguments(argc, argv, paths)) {
        case Parse::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case Parse::Version:
            std::puts("tarnex-cli " TARNEX_VERSION);
            return 0;
        case Parse::Error:
            std::fputs(kUsage, stderr);
            return 2;
        case Parse::Run:
            break;
    }
    bool allDone = true;
    tarnex::JobTable jobs([&allDone](const tarnex::JobTable::Row& row) {
        allDone = allDone && row.statusText == tarnex::kTextDone;
        const std::string path = tarnex::JoinPath(row.cells.folder, row.cells.name);
        std::printf("%s\t%s\n", tarnex::LoadString(row.statusText).c_str(),
                    tarnex::PrintablePath(path).c_str());
        std::fflush(stdout);
    });
    bool allRead = true;
    for (const std::string& path : paths) {
        AddJobs(jobs, path, allRead);
    }
    const std::atomic<bool> neverStop{false};
    tarnex::RunConversionPass(jobs, neverStop);
    return allDone && allRead ? 0 : 1;
}
