// tarnex-cli: converts archives, and folders of archives, without a window, or checks the
// descriptors beside them. One line (or one JSON record) a job on standard output.

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/JobReport.h"
#include "cli/Options.h"
#include "cli/OrderedPass.h"
#include "cli/PathList.h"
#include "cli/RunItems.h"
#include "cli/SigningModule.h"
#include "cli/SigningSetup.h"
#include "cli/StandardOutput.h"
#include "cli/serve/Serve.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/DescriptorName.h"
#include "core/descriptor/SigningService.h"
#include "core/files/Paths.h"
#include "core/files/ReplaceFile.h"
#include "core/files/UniqueFd.h"
#include "core/text/PrintableText.h"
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

    // What the folder scans do with links: left alone, as find does, unless asked.
    tarnex::FolderLinks links() const {
        return m_options.followLinks ? tarnex::FolderLinks::kFollow : tarnex::FolderLinks::kSkip;
    }

    // Why a list broke off, as a message; empty when every list was read to its end.
    const std::string& problem() const { return m_problem; }

private:
    static std::string listProblem(const std::string& file, const std::string& why) {
        return tarnex::formatString(tarnex::kTextCliPathList, {tarnex::printableText(file), why});
    }

    const Options& m_options;
    std::vector<tarnex::cli::PathList> m_lists;
    std::size_t m_argument = 0;
    std::size_t m_list = 0;
    std::string m_problem;
};

// The folder for descriptors as given, without the "/" at its end (the root stays "/"); the
// failure's message when it is no folder, found before any archive is read.
std::string prepareOutputFolder(const std::string& given, std::string& folder) {
    if (const int error = given.empty() ? ENOTDIR : tarnex::cli::folderError(given); error != 0) {
        return tarnex::formatString(tarnex::kTextCliOutputFolder,
                                    {tarnex::printableText(given), tarnex::systemErrorText(error)});
    }
    // The root stays "/": an empty folder would mean no -d at all.
    folder = tarnex::withoutTrailingSlashes(given);
    if (folder.empty()) {
        folder = given;
    }
    return {};
}

// Opens the folder the descriptors go to once, for the whole run, without following a link at
// its end: root writing into a folder that another user owns writes only there, however that
// user swaps the folder or its parent meanwhile. The failure's message when it cannot be opened.
std::string holdOutputFolder(const std::string& folder, tarnex::UniqueFd& fd) {
    fd.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        return tarnex::formatString(tarnex::kTextCliOutputFolder, {tarnex::printableText(folder),
                                                                   tarnex::systemErrorText(errno)});
    }
    return {};
}

// What the options for build pipelines ask that cannot be done, as a message: options that
// contradict each other, or --output for anything but one archive. Found before any archive is
// read.
std::string checkBuildOptions(const Options& options) {
    const auto conflict = [](std::string_view one, std::string_view other) {
        return tarnex::formatString(tarnex::kTextCliOptionsConflict, {one, other});
    };
    if (options.check) {
        // --check reads where conversion would write; what conversion adds, it does not judge.
        for (const auto& [given, name] : {std::pair{options.update, "--update"},
                                          std::pair{options.urlPrefix.has_value(), "--url-prefix"},
                                          std::pair{!options.attributes.empty(), "--attribute"}}) {
            if (given) {
                return conflict(name, "--check");
            }
        }
    }
    if (!options.outputFile) {
        return {};
    }
    if (options.outputFolder) {
        return conflict("--output", "--output-dir");
    }
    if (*options.outputFile == "-") {
        // Standard output holds the descriptor alone.
        if (options.json || options.check || options.update) {
            return conflict(options.json    ? "--json"
                            : options.check ? "--check"
                                            : "--update",
                            "--output -");
        }
    }
    if (options.paths.size() != 1 || !options.pathLists.empty() ||
        tarnex::cli::folderError(options.paths.front()) == 0) {
        return tarnex::loadString(tarnex::kTextCliOutputOneArchive);
    }
    return {};
}

// Where the descriptors go and what goes into them, as the options ask.
tarnex::DescriptorOptions descriptorOptions(const Options& options, std::string folder,
                                            const tarnex::DescriptorSigner* signer) {
    tarnex::DescriptorOptions descriptors;
    descriptors.folder = std::move(folder);
    descriptors.signer = signer;
    descriptors.stem =
        options.wholeStem ? tarnex::DescriptorStem::kWholeStem : tarnex::DescriptorStem::kFirstDot;
    if (options.outputFile) {
        descriptors.toStandardOutput = *options.outputFile == "-";
        descriptors.file = descriptors.toStandardOutput ? std::string{} : *options.outputFile;
    }
    descriptors.urlPrefix = options.urlPrefix.value_or(std::string{});
    for (const auto& [name, value] : options.attributes) {
        descriptors.attributes.push_back({name, value});
    }
    descriptors.keepOwnLines = options.update;
    return descriptors;
}

// The roots --check trusts: none when --trust is not given (the system's are taken). The
// failure's message when --trust goes without --check or its certificates cannot be read,
// found before any archive is read.
std::string prepareTrustedRoots(const Options& options,
                                std::unique_ptr<tarnex::TrustedRootSet>& roots) {
    if (options.trustedRoots.empty()) {
        return {};
    }
    if (!options.check) {
        return tarnex::loadString(tarnex::kTextCliTrustWithoutCheck);
    }
    tarnex::Reason why;
    if (const tarnex::SigningService* service = tarnex::cli::signingService(why)) {
        roots = service->loadTrustedRoots(options.trustedRoots, why);
    }
    return roots ? std::string{}
                 : tarnex::formatString(tarnex::kTextCliTrust,
                                        {tarnex::printableText(why.message())});
}

// Checks signatures through the signing module, loaded by the first signed descriptor met; a
// module that cannot be loaded leaves the signature unchecked, which is a finding.
tarnex::SignatureCheck checkSignature(const tarnex::ParsedManifest& descriptor, int archiveFd,
                                      std::uint64_t size, const tarnex::TrustedRootSet* roots) {
    tarnex::Reason why;
    const tarnex::SigningService* service = tarnex::cli::signingService(why);
    if (!service) {
        tarnex::SignatureCheck unchecked;
        unchecked.findings.push_back(why.message());
        return unchecked;
    }
    return service->checkSignature(descriptor, archiveFd, size, roots);
}

// Reports an item that is no archive: a folder that could not be read, which makes the run fail.
bool tellUnreadable(const tarnex::cli::RunItem& item, JobReport& report) {
    if (item.isArchive()) {
        return false;
    }
    report.unreadableFolder(item.unreadableFolder, item.error);
    return true;
}

// The workers a run converts on when -j does not say: one a core, but no more than there are
// archives when the command line names them all (as make's one archive a process does), so that
// such a run starts no thread it has no work for.
unsigned defaultWorkers(const Options& options) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (!options.pathLists.empty() || options.paths.size() >= cores) {
        return cores;
    }
    for (const std::string& path : options.paths) {
        if (tarnex::cli::folderError(path) == 0) {
            return cores;
        }
    }
    return std::max(1u, unsigned(options.paths.size()));
}

int convert(RunPaths& paths, const tarnex::DescriptorOptions& descriptors, unsigned workers,
            JobReport& report) {
    bool allDone = true;
    bool allRead = true;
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
            report.conversion(item, *outcome);
        },
        tarnex::cli::flushLines);
    tarnex::cli::flushLines();
    return allDone && allRead ? 0 : 1;
}

int check(RunPaths& paths, const tarnex::DescriptorOptions& descriptors,
          const tarnex::TrustedRootSet* roots, JobReport& report) {
    const tarnex::SignatureVerifier verifier = [roots](const tarnex::ParsedManifest& descriptor,
                                                       int archiveFd, std::uint64_t size) {
        return checkSignature(descriptor, archiveFd, size, roots);
    };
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
                item.jobPath.name, item.jobPath.folder, descriptors, verifier);
            allConsistent =
                allConsistent && check.verdict == tarnex::DescriptorCheck::Verdict::kConsistent;
            report.check(item, check);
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
            return tarnex::cli::serveUsageFailure(options.problem);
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
    if (const std::string problem = checkBuildOptions(options); !problem.empty()) {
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
    std::unique_ptr<tarnex::TrustedRootSet> roots;
    if (const std::string problem = prepareTrustedRoots(options, roots); !problem.empty()) {
        writeLine(stderr, problem);
        return 2;
    }
    tarnex::DescriptorOptions descriptors =
        descriptorOptions(options, descriptorFolder, signing.signer.signer.get());
    tarnex::UniqueFd heldFd;
    tarnex::OpenFolder held;
    if (!options.check && !descriptors.toStandardOutput &&
        (options.outputFolder || options.outputFile)) {
        held.path = options.outputFolder ? descriptorFolder : tarnex::folderOf(descriptors.file);
        if (const std::string problem = holdOutputFolder(held.path, heldFd); !problem.empty()) {
            writeLine(stderr, problem);
            return 2;
        }
        held.fd = heldFd.get();
        descriptors.heldFolder = &held;
    }
    JobReport report(options.check ? JobReport::Mode::kCheck : JobReport::Mode::kConvert,
                     options.json, options.quiet, descriptors, signing.signer.subject);
    int status =
        options.check
            ? check(paths, descriptors, roots.get(), report)
            : convert(paths, descriptors,
                      options.workers != 0 ? options.workers : defaultWorkers(options), report);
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
    // ... in its locale's character set.
    tarnex::cli::useLocaleCodeset();
    return tarnex::cli::finishStandardOutput(run(argc, argv));
}
