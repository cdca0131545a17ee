// tarnex-cli: converts archives, and folders of archives, without a window, or checks the
// descriptors beside them. One line (or one JSON object) a job on standard output.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "DescriptorCheck.h"
#include "FolderScan.h"
#include "JobReport.h"
#include "JobTable.h"
#include "JobsOption.h"
#include "OrderedPass.h"
#include "Paths.h"
#include "StringTable.h"

namespace {

using tarnex::CommandLine;

void PrintError(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

// Whatever is wrong with the paths, as a message; empty when they can be run.
std::string CheckPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return tarnex::LoadString(tarnex::kTextCliNoPath);
    }
    for (const std::string& path : paths) {
        // Mostly an unset variable: taking it for the current folder would convert far more
        // than was asked for.
        if (path.empty()) {
            return tarnex::LoadString(tarnex::kTextCliEmptyPath);
        }
    }
    return {};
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
            PrintError(
                tarnex::FormatString(tarnex::kTextCliUnreadableFolder,
                                     {tarnex::PrintablePath(unreadable), std::strerror(error)}));
        });
}

// Every job the paths name, in order; false when a folder could not be read.
bool CollectJobs(tarnex::JobTable& jobs, const std::vector<std::string>& paths) {
    bool allRead = true;
    for (const std::string& path : paths) {
        AddJobs(jobs, path, allRead);
    }
    return allRead;
}

// Lets out the lines written so far, standard output first.
void FlushLines() {
    std::fflush(stdout);
    std::fflush(stderr);
}

int Convert(const std::vector<std::string>& paths, const tarnex::cli::JobReport& report,
            unsigned workers) {
    bool allDone = true;
    tarnex::JobTable jobs([&](const tarnex::JobTable::Row& row) {
        allDone = allDone && row.statusText == tarnex::kTextDone;
        report.Conversion(row);
    });
    const bool allRead = CollectJobs(jobs, paths);
    if (workers == 0) {
        workers = std::max(1u, std::thread::hardware_concurrency());
    }
    // Lines go out in batches: while workers are busy, and at the end.
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    tarnex::cli::ConvertInOrder(jobs, workers, FlushLines);
    FlushLines();
    return allDone && allRead ? 0 : 1;
}

int Check(const std::vector<std::string>& paths, const tarnex::cli::JobReport& report) {
    tarnex::JobTable jobs;
    const bool allRead = CollectJobs(jobs, paths);
    bool allConsistent = true;
    for (const tarnex::JobTable::Row& row : jobs.Rows()) {
        const tarnex::DescriptorCheck check =
            tarnex::CheckDescriptor(row.cells.name, row.cells.folder);
        allConsistent =
            allConsistent && check.verdict == tarnex::DescriptorCheck::Verdict::Consistent;
        report.Check(tarnex::JoinPath(row.cells.folder, row.cells.name), check);
    }
    return allConsistent && allRead ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const tarnex::cli::JobsOption jobsOption = tarnex::cli::TakeJobsOption(argc, argv);
    const CommandLine line = tarnex::ParseCommandLine(
        int(jobsOption.rest.size()), jobsOption.rest.data(), {"--check", "--json"});
    const std::string usage = tarnex::LoadString(tarnex::kTextCliUsage);
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(usage.c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::puts(tarnex::LoadString(tarnex::kTextCliVersion).c_str());
            return 0;
        case CommandLine::Action::UsageError:
            PrintError(tarnex::FormatString(tarnex::kTextCliUnknownOption, {line.badOption}));
            std::fputs(usage.c_str(), stderr);
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    if (!jobsOption.badValue.empty()) {
        PrintError(tarnex::FormatString(tarnex::kTextCliUnknownOption, {jobsOption.badValue}));
        std::fputs(usage.c_str(), stderr);
        return 2;
    }
    if (const std::string problem = CheckPaths(line.paths); !problem.empty()) {
        PrintError(problem);
        std::fputs(usage.c_str(), stderr);
        return 2;
    }
    const tarnex::cli::JobReport report(line.flags.contains("--json"));
    return line.flags.contains("--check") ? Check(line.paths, report)
                                          : Convert(line.paths, report, jobsOption.workers);
}
