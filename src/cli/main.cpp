// tarnex-cli: converts archives, and folders of archives, without a window, or checks the
// descriptors beside them. One line (or one JSON record) a job on standard output.

#include <algorithm>
#include <cerrno>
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
#include "cli/serve/Serve.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/TrustedRoots.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"
#include "core/text/UserLanguage.h"

namespace {

using tarnex::cli::JobReport;
using tarnex::cli::Options;
using tarnex::cli::writeLine;

// A usage error: the problem and where help is, on standard error; exit status 2.
int usageFailure(const std::string& problem) {
    writeLine(stderr, problem);
    writeLine(stderr, tarnex::loadString(tarnex::kTextCliTryHelp));
    return 2;
}

// Whatever is wrong with the paths, as a message; empty when they can be run. A run given
// lists of paths may find nothing to do: an empty list is a pipeline that found no archive.
std::string checkPaths(const std::vector<std::string>& paths, bool fromLists) {
    if (paths.empty() && !fromLists) {
        return tarnex::loadString(tarnex::kTextCliNoPath);
    }
    for (const std::string& path : paths) {
        // Mostly an unset variable: taking it for the current folder would convert far more
        // than was asked for.
        if (path.empty()) {
            return tarnex::loadString(tarnex::kTextCliEmptyPath);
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
    std::string openLists() {
        for (const std::string& file : m_options.pathLists) {
            std::string why;
            if (!m_lists.emplace_back().open(file, m_options.nullSeparated, why)) {
                return listProblem(file, why);
            }
        }
        return {};
    }

    std::optional<std::string> next(const std::function<void()>& waiting) {
        if (m_argument < m_options.paths.size()) {
            return m_options.paths[m_argument++];
        }
        for (; m_list < m_lists.size() && m_problem.empty(); ++m_list) {
            std::string why;
            if (std::optional<std::string> name = m_lists[m_list].next(waiting, why)) {
                return name;
            }
            if (!why.empty()) {
                m_problem = listProblem(m_options.pathLists[m_list], why);
            }
        }
        return std::nullopt;
    }

    // What the folder scans do with links to folders: left alone, as find does, unless asked.
    tarnex::FolderLinks links() const {
        return m_options.followLinks ? tarnex::FolderLinks::kFollow : tarnex::FolderLinks::kSkip;
    }

    // Why a list broke off, as a message; empty when every list was read to its end.
    const std::string& problem() const { return m_problem; }

private:
    static std::string listProblem(const std::string& file, const std::string& why) {
        return tarnex::formatString(tarnex::kTextCliPathList, {tarnex::printablePath(file), why});
    }

    const Options& m_options;
    std::vector<tarnex::cli::PathList> m_lists;
    std::size_t m_argument = 0;
    std::size_t m_list = 0;
    std::string m_problem;
};

// The folder for descriptors as an absolute path without a closing "/"; the failure's message
// when it is no folder, found before any archive is read.
std::string prepareOutputFolder(const std::string& given, std::string& folder) {
    folder = tarnex::makeAbsolute(given);
    if (const int error = given.empty() ? ENOTDIR : tarnex::cli::folderError(folder); error != 0) {
        return tarnex::formatString(tarnex::kTextCliOutputFolder,
                                    {tarnex::printablePath(given), tarnex::systemErrorText(error)});
    }
    // The root stays "/": an empty folder would mean no -d at all.
    if (std::string trimmed = tarnex::withoutTrailingSlashes(folder); !trimmed.empty()) {
        folder = std::move(trimmed);
    }
    return {};
}

// The roots --check trusts: none set when --trust is not given (the system's are taken). The
// failure's message when --trust goes without --check or its certificates cannot be read,
// found before any archive is read.
std::string prepareTrustedRoots(const Options& options,
                                std::optional<tarnex::TrustedRoots>& roots) {
    if (options.trustedRoots.empty()) {
        return {};
    }
    if (!options.check) {
        return tarnex::loadString(tarnex::kTextCliTrustWithoutCheck);
    }
    tarnex::Reason why;
    roots = tarnex::TrustedRoots::fromPaths(options.trustedRoots, why);
    return roots ? std::string{}
                 : tarnex::formatString(tarnex::kTextCliTrust,
                                        {tarnex::printablePath(why.message())});
}

// Reports an item that is no archive: a folder that could not be read, which makes the run fail.
bool tellUnreadable(const tarnex::cli::RunItem& item, JobReport& report) {
    if (item.isArchive()) {
        return false;
    }
    report.unreadableFolder(item.unreadableFolder, item.error);
    return true;
}

int convert(RunPaths& paths, const tarnex::DescriptorOptions& descriptors, unsigned workers,
            JobReport& report) {
    bool allDone = true;
    bool allRead = true;
    if (workers == 0) {
        workers = std::max(1u, std::thread::hardware_concurrency());
    }
    // The archives are converted while the folders are still being searched and the lists
    // read; lines go out in batches, while the workers are busy, while a list is awaited and at
    // the end.
    tarnex::cli::convertInOrder(
        [&paths](const auto& take, const auto& waiting) {
            tarnex::cli::listItems([&paths](const auto& wait) { return paths.next(wait); },
                                   paths.links(), take, waiting);
        },
        workers, descriptors,
        [&](const tarnex::cli::RunItem& item, const tarnex::Outcome* outcome) {
            if (tellUnreadable(item, report)) {
                allRead = false;
                return;
            }
            allDone = allDone && outcome->status == tarnex::JobStatus::kDone;
            report.conversion(item.jobPath, *outcome);
        },
        tarnex::cli::flushLines);
    tarnex::cli::flushLines();
    return allDone && allRead ? 0 : 1;
}

int check(RunPaths& paths, const std::string& descriptorFolder, const tarnex::TrustedRoots* roots,
          JobReport& report) {
    bool allConsistent = true;
    bool allRead = true;
    const auto next = [&paths](const auto& waiting) { return paths.next(waiting); };
    tarnex::cli::listItems(
        next, paths.links(),
        [&](const tarnex::cli::RunItem& item) {
            if (tellUnreadable(item, report)) {
                allRead = false;
                return;
            }
            const tarnex::DescriptorCheck check = tarnex::checkDescriptor(
                item.jobPath.name, item.jobPath.folder, descriptorFolder, roots);
            allConsistent =
                allConsistent && check.verdict == tarnex::DescriptorCheck::Verdict::kConsistent;
            report.check(tarnex::joinPath(item.jobPath.folder, item.jobPath.name), check);
        },
        tarnex::cli::flushLines);
    return allConsistent && allRead ? 0 : 1;
}

// tarnex-cli serve, whose help and usage errors are its own.
int runServe(const Options& options) {
    switch (options.action) {
        case Options::Action::kHelp:
            tarnex::cli::writeText(stdout, tarnex::loadString(tarnex::kTextServeUsage));
            return 0;
        case Options::Action::kVersion:
            writeLine(stdout, tarnex::loadString(tarnex::kTextCliVersion));
            return 0;
        case Options::Action::kUsageError:
            writeLine(stderr, options.problem);
            writeLine(stderr, tarnex::loadString(tarnex::kTextServeTryHelp));
            return 2;
        case Options::Action::kRun:
            break;
    }
    return tarnex::cli::serve(options);
}

int run(int argc, char** argv) {
    const Options options = tarnex::cli::parseOptions(argc, argv);
    if (options.serve) {
        return runServe(options);
    }
    switch (options.action) {
        case Options::Action::kHelp:
            tarnex::cli::writeText(stdout, tarnex::loadString(tarnex::kTextCliUsage));
            tarnex::cli::writeText(stdout, tarnex::loadString(tarnex::kTextCliServeHelp));
            return 0;
        case Options::Action::kVersion:
            writeLine(stdout, tarnex::loadString(tarnex::kTextCliVersion));
            return 0;
        case Options::Action::kUsageError:
            return usageFailure(options.problem);
        case Options::Action::kRun:
            break;
    }
    RunPaths paths(options);
    if (const std::string problem = paths.openLists(); !problem.empty()) {
        writeLine(stderr, problem);
        return 2;
    }
    if (const std::string problem = checkPaths(options.paths, !options.pathLists.empty());
        !problem.empty()) {
        return usageFailure(problem);
    }
    std::string descriptorFolder;
    if (options.outputFolder) {
        if (const std::string problem =
                prepareOutputFolder(*options.outputFolder, descriptorFolder);
            !problem.empty()) {
            writeLine(stderr, problem);
            return 2;
        }
    }
    // Signing is set up, and every way it can fail found, before any archive is touched.
    const tarnex::cli::SigningSetup signing = tarnex::cli::setUpSigning(options);
    if (!signing.problem.empty()) {
        writeLine(stderr, signing.problem);
        return 2;
    }
    std::optional<tarnex::TrustedRoots> roots;
    if (const std::string problem = prepareTrustedRoots(options, roots); !problem.empty()) {
        writeLine(stderr, problem);
        return 2;
    }
    JobReport report(options.check ? JobReport::Mode::kCheck : JobReport::Mode::kConvert,
                     options.json, options.quiet, descriptorFolder,
                     signing.signer ? signing.signer->signerSubject() : std::string{});
    int status = options.check ? check(paths, descriptorFolder, roots ? &*roots : nullptr, report)
                               : convert(paths, {descriptorFolder, signing.signer.get()},
                                         options.workers, report);
    if (options.strict && report.warnings() > 0) {
        status = 1;  // warnings fail a strict run
    }
    if (!paths.problem().empty()) {
        // A list that broke off fails the run as one that could not be read at all.
        tarnex::cli::flushLines();
        writeLine(stderr, paths.problem());
        status = 2;
    }
    report.summary(status);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    tarnex::cli::guardStandardStreams();
    tarnex::cli::bufferStandardError();
    // Everything it prints, status words included, speaks the user's language.
    tarnex::setLanguage(tarnex::userLanguage());
    return tarnex::cli::finishStandardOutput(run(argc, argv));
}
