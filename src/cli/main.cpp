// tarnex-cli: converts archives, and folders of archives, without a window, or checks the
// descriptors beside them. One line (or one JSON record) a job on standard output.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/JobReport.h"
#include "cli/Options.h"
#include "cli/OrderedPass.h"
#include "cli/PathList.h"
#include "cli/RunItems.h"
#include "cli/SigningSetup.h"
#include "cli/StandardOutput.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/TrustedRoots.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"
#include "core/text/UserLanguage.h"

namespace {

using tarnex::cli::JobReport;
using tarnex::cli::Options;
using tarnex::cli::WriteLine;

// A usage error: the problem and where help is, on standard error; exit status 2.
int UsageFailure(const std::string& problem) {
    WriteLine(stderr, problem);
    WriteLine(stderr, tarnex::LoadString(tarnex::kTextCliTryHelp));
    return 2;
}

// Whatever is wrong with the paths, as a message; empty when they can be run. A run given
// lists of paths may find nothing to do: an empty list is a pipeline that found no archive.
std::string CheckPaths(const std::vector<std::string>& paths, bool fromLists) {
    if (paths.empty() && !fromLists) {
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

// The run's paths as they come: those of the command line, then each list's, in order, every
// name taken as soon as its line arrives. A list that cannot be read on ends the paths; its
// message is kept for the end of the run.
class RunPaths {
public:
    explicit RunPaths(const Options& options) : m_options(options) {}

    // Opens every list before any job runs; the failure's message when one cannot be read.
    std::string OpenLists() {
        for (const std::string& file : m_options.pathLists) {
            std::string why;
            if (!m_lists.emplace_back().Open(file, m_options.nullSeparated, why)) {
                return ListProblem(file, why);
            }
        }
        return {};
    }

    std::optional<std::string> Next(const std::function<void()>& waiting) {
        if (m_argument < m_options.paths.size()) {
            return m_options.paths[m_argument++];
        }
        for (; m_list < m_lists.size() && m_problem.empty(); ++m_list) {
            std::string why;
            if (std::optional<std::string> name = m_lists[m_list].Next(waiting, why)) {
                return name;
            }
            if (!why.empty()) {
                m_problem = ListProblem(m_options.pathLists[m_list], why);
            }
        }
        return std::nullopt;
    }

    // What the folder scans do with links to folders: left alone, as find does, unless asked.
    tarnex::FolderLinks Links() const {
        return m_options.followLinks ? tarnex::FolderLinks::Follow : tarnex::FolderLinks::Skip;
    }

    // Why a list broke off, as a message; empty when every list was read to its end.
    const std::string& Problem() const { return m_problem; }

private:
    static std::string ListProblem(const std::string& file, const std::string& why) {
        return tarnex::FormatString(tarnex::kTextCliPathList, {tarnex::PrintablePath(file), why});
    }

    const Options& m_options;
    std::vector<tarnex::cli::PathList> m_lists;
    std::size_t m_argument = 0;
    std::size_t m_list = 0;
    std::string m_problem;
};

// The folder for descriptors as an absolute path without a closing "/"; the failure's message
// when it is no folder, found before any archive is read.
std::string PrepareOutputFolder(const std::string& given, std::string& folder) {
    folder = tarnex::MakeAbsolute(given);
    if (const int error = given.empty() ? ENOTDIR : tarnex::cli::FolderError(folder); error != 0) {
        return tarnex::FormatString(tarnex::kTextCliOutputFolder,
                                    {tarnex::PrintablePath(given), std::strerror(error)});
    }
    if (folder.size() > 1 && folder.ends_with('/')) {
        folder.pop_back();
    }
    return {};
}

// The roots --check trusts: none set when --trust is not given (the system's are taken). The
// failure's message when --trust goes without --check or its certificates cannot be read,
// found before any archive is read.
std::string PrepareTrustedRoots(const Options& options,
                                std::optional<tarnex::TrustedRoots>& roots) {
    if (options.trustedRoots.empty()) {
        return {};
    }
    if (!options.check) {
        return tarnex::LoadString(tarnex::kTextCliTrustWithoutCheck);
    }
    tarnex::Reason why;
    roots = tarnex::TrustedRoots::FromPaths(options.trustedRoots, why);
    return roots ? std::string{}
                 : tarnex::FormatString(tarnex::kTextCliTrust,
                                        {tarnex::PrintablePath(why.Message())});
}

// Reports an item that is no archive: a folder that could not be read, which makes the run fail.
bool TellUnreadable(const tarnex::cli::RunItem& item, JobReport& report) {
    if (item.IsArchive()) {
        return false;
    }
    report.UnreadableFolder(item.unreadableFolder, item.error);
    return true;
}

int Convert(RunPaths& paths, const tarnex::DescriptorOptions& descriptors, unsigned workers,
            JobReport& report) {
    bool allDone = true;
    bool allRead = true;
    if (workers == 0) {
        workers = std::max(1u, std::thread::hardware_concurrency());
    }
    // The archives are converted while the folders are still being searched and the lists
    // read; lines go out in batches, while the workers are busy, while a list is awaited and at
    // the end.
    tarnex::cli::ConvertInOrder(
        [&paths](const auto& take, const auto& waiting) {
            tarnex::cli::ListItems([&paths](const auto& wait) { return paths.Next(wait); },
                                   paths.Links(), take, waiting);
        },
        workers, descriptors,
        [&](const tarnex::cli::RunItem& item, const tarnex::Outcome* outcome) {
            if (TellUnreadable(item, report)) {
                allRead = false;
                return;
            }
            allDone = allDone && outcome->status == tarnex::JobStatus::kDone;
            report.Conversion(item.cells, *outcome);
        },
        tarnex::cli::FlushLines);
    tarnex::cli::FlushLines();
    return allDone && allRead ? 0 : 1;
}

int Check(RunPaths& paths, const std::string& descriptorFolder, const tarnex::TrustedRoots* roots,
          JobReport& report) {
    bool allConsistent = true;
    bool allRead = true;
    const auto next = [&paths](const auto& waiting) { return paths.Next(waiting); };
    tarnex::cli::ListItems(
        next, paths.Links(),
        [&](const tarnex::cli::RunItem& item) {
            if (TellUnreadable(item, report)) {
                allRead = false;
                return;
            }
            const tarnex::DescriptorCheck check = tarnex::CheckDescriptor(
                item.cells.name, item.cells.folder, descriptorFolder, roots);
            allConsistent =
                allConsistent && check.verdict == tarnex::DescriptorCheck::Verdict::Consistent;
            report.Check(tarnex::JoinPath(item.cells.folder, item.cells.name), check);
        },
        tarnex::cli::FlushLines);
    return allConsistent && allRead ? 0 : 1;
}

int Run(int argc, char** argv) {
    const Options options = tarnex::cli::ParseOptions(argc, argv);
    switch (options.action) {
        case Options::Action::Help:
            tarnex::cli::WriteText(stdout, tarnex::LoadString(tarnex::kTextCliUsage));
            return 0;
        case Options::Action::Version:
            WriteLine(stdout, tarnex::LoadString(tarnex::kTextCliVersion));
            return 0;
        case Options::Action::UsageError:
            return UsageFailure(options.problem);
        case Options::Action::Run:
            break;
    }
    RunPaths paths(options);
    if (const std::string problem = paths.OpenLists(); !problem.empty()) {
        WriteLine(stderr, problem);
        return 2;
    }
    if (const std::string problem = CheckPaths(options.paths, !options.pathLists.empty());
        !problem.empty()) {
        return UsageFailure(problem);
    }
    std::string descriptorFolder;
    if (options.outputFolder) {
        if (const std::string problem =
                PrepareOutputFolder(*options.outputFolder, descriptorFolder);
            !problem.empty()) {
            WriteLine(stderr, problem);
            return 2;
        }
    }
    // Signing is set up, and every way it can fail found, before any archive is touched.
    const tarnex::cli::SigningSetup signing = tarnex::cli::SetUpSigning(options);
    if (!signing.problem.empty()) {
        WriteLine(stderr, signing.problem);
        return 2;
    }
    std::optional<tarnex::TrustedRoots> roots;
    if (const std::string problem = PrepareTrustedRoots(options, roots); !problem.empty()) {
        WriteLine(stderr, problem);
        return 2;
    }
    JobReport report(options.check ? JobReport::Mode::Check : JobReport::Mode::Convert,
                     options.json, options.quiet, descriptorFolder,
                     signing.signer ? signing.signer->SignerSubject() : std::string{});
    int status = options.check ? Check(paths, descriptorFolder, roots ? &*roots : nullptr, report)
                               : Convert(paths, {descriptorFolder, signing.signer.get()},
                                         options.workers, report);
    if (options.strict && report.Warnings() > 0) {
        status = 1;  // warnings fail a strict run
    }
    if (!paths.Problem().empty()) {
        // A list that broke off fails the run as one that could not be read at all.
        tarnex::cli::FlushLines();
        WriteLine(stderr, paths.Problem());
        status = 2;
    }
    report.Summary(status);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    tarnex::cli::GuardStandardStreams();
    tarnex::cli::BufferStandardError();
    // Everything it prints, status words included, speaks the user's language.
    tarnex::SetLanguage(tarnex::UserLanguage());
    return tarnex::cli::FinishStandardOutput(Run(argc, argv));
}
