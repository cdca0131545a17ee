// tarnex-cli: converts archives, and folders of archives, without a window, or checks the
// descriptors beside them. One line (or one JSON record) a job on standard output.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/JobReport.h"
#include "cli/Options.h"
#include "cli/OrderedPass.h"
#include "cli/PathList.h"
#include "cli/RunItems.h"
#include "cli/RunPaths.h"
#include "cli/RunSetup.h"
#include "cli/SigningModule.h"
#include "cli/SigningSetup.h"
#include "cli/StandardOutput.h"
#include "cli/serve/Serve.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/SigningService.h"
#include "core/files/Paths.h"
#include "core/files/ReplaceFile.h"
#include "core/files/UniqueFd.h"
#include "core/text/PrintableText.h"
#include "core/text/StringTable.h"
#include "core/text/UserLanguage.h"

namespace {

using tarnex::cli::JobReport;
using tarnex::cli::Options;
using tarnex::cli::RunPaths;
using tarnex::cli::writeLine;
using enum tarnex::cli::ExitStatus;

// A usage error: the problem and where help is, on standard error.
int usageFailure(const tarnex::Reason& why) {
    writeLine(stderr, why.message());
    writeLine(stderr, tarnex::loadString(tarnex::kTextCliTryHelp));
    return kExitRefused;
}

// A run refused before any archive is read: why, on standard error.
int refusal(const tarnex::Reason& why) {
    writeLine(stderr, why.message());
    return kExitRefused;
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
    return allDone && allRead ? kExitDone : kExitFailed;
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
    return allConsistent && allRead ? kExitDone : kExitFailed;
}

// tarnex-cli serve, whose help and usage errors are its own.
int runServe(const Options& options) {
    switch (options.action) {
        case Options::Action::kHelp:
            tarnex::cli::writeText(stdout, tarnex::loadString(tarnex::kTextServeUsage));
            return kExitDone;
        case Options::Action::kVersion:
            writeLine(stdout, tarnex::loadString(tarnex::kTextCliVersion));
            return kExitDone;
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
            return kExitDone;
        case Options::Action::kVersion:
            writeLine(stdout, tarnex::loadString(tarnex::kTextCliVersion));
            return kExitDone;
        case Options::Action::kUsageError:
            return usageFailure(options.problem);
        case Options::Action::kRun:
            break;
    }
    RunPaths paths(options);
    tarnex::Reason why;
    if (!paths.openLists(why)) {
        return refusal(why);
    }
    if (!tarnex::cli::checkPaths(options.paths, !options.pathLists.empty(), why) ||
        !tarnex::cli::checkBuildOptions(options, why)) {
        return usageFailure(why);
    }
    std::string descriptorFolder;
    if (options.outputFolder &&
        !tarnex::cli::prepareOutputFolder(*options.outputFolder, descriptorFolder, why)) {
        return refusal(why);
    }
    // Signing is set up, and every way it can fail found, before any archive is touched.
    const tarnex::cli::SigningSetup signing = tarnex::cli::setUpSigning(options);
    if (signing.problem) {
        return refusal(signing.problem);
    }
    std::unique_ptr<tarnex::TrustedRootSet> roots;
    if (!tarnex::cli::prepareTrustedRoots(options, roots, why)) {
        return refusal(why);
    }
    tarnex::DescriptorOptions descriptors =
        tarnex::cli::descriptorOptions(options, descriptorFolder, signing.signer.signer.get());
    tarnex::UniqueFd heldFd;
    tarnex::OpenFolder held;
    if (!options.check && !descriptors.toStandardOutput &&
        (options.outputFolder || options.outputFile)) {
        held.path = options.outputFolder ? descriptorFolder : tarnex::folderOf(descriptors.file);
        if (!tarnex::cli::holdOutputFolder(held.path, heldFd, why)) {
            return refusal(why);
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
                      options.workers != 0 ? options.workers : tarnex::cli::defaultWorkers(options),
                      report);
    if (options.strict && report.warnings() > 0) {
        status = kExitFailed;  // warnings fail a strict run
    }
    if (paths.problem()) {
        // A list that broke off fails the run as one that could not be read at all.
        tarnex::cli::flushLines();
        writeLine(stderr, paths.problem().message());
        status = kExitRefused;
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
