/*
 * The checks and preparations main runs before any archive is read. Paths and option conflicts are
 * judged from the parsed Options, the output folder is validated, then opened and held, and the
 * roots for --check are loaded. The descriptor options and the worker count are also derived here.
 * Each failure goes through fail into `why`, and main stops at the first one.
 */
#include "cli/RunSetup.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "cli/RunItems.h"
#include "cli/SigningModule.h"
#include "core/files/Paths.h"
#include "core/text/PrintableText.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {

bool checkPaths(const std::vector<std::string>& paths, bool fromLists, Reason& why) {
    // Only a run with neither paths nor lists is refused; with lists, an empty command line is
    // fine, since the names come later.
    if (paths.empty() && !fromLists) {
        return fail(&why, ReasonText::kCliNoPath);
    }
    for (const std::string& path : paths) {
        // Mostly an unset variable: taking it for the current folder would convert far more
        // than was asked for.
        if (path.empty()) {
            return fail(&why, ReasonText::kCliEmptyPath);
        }
    }
    return true;
}

bool prepareOutputFolder(const std::string& given, std::string& folder, Reason& why) {
    // An empty -d value is not passed to stat at all: it is reported as ENOTDIR. Otherwise
    // folderError gives stat's errno, or ENOTDIR for anything but a folder.
    if (const int error = given.empty() ? ENOTDIR : folderError(given); error != 0) {
        return fail(&why, ReasonText::kCliOutputFolder, printableText(given),
                    systemErrorText(error));
    }
    // The root stays "/": an empty folder would mean no -d at all.
    folder = withoutTrailingSlashes(given);
    // "out/" becomes "out"; "/" becomes empty here and is put back as given.
    if (folder.empty()) {
        folder = given;
    }
    return true;
}

bool holdOutputFolder(const std::string& folder, UniqueFd& fd, Reason& why) {
    // O_DIRECTORY fails on anything but a folder, O_NOFOLLOW refuses a link as the last component,
    // and O_CLOEXEC keeps the descriptor out of child processes.
    fd.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        // errno is copied at once, before printableText and fail can change it.
        const int error = errno;
        return fail(&why, ReasonText::kCliOutputFolder, printableText(folder),
                    systemErrorText(error));
    }
    return true;
}

bool checkBuildOptions(const Options& options, Reason& why) {
    const auto conflict = [&why](std::string_view one, std::string_view other) {
        return fail(&why, ReasonText::kCliOptionsConflict, one, other);
    };
    // The first option given, in this order, is named: --check with both --update and --attribute
    // reports --update.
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
    // Everything below concerns --output only.
    if (!options.outputFile) {
        return true;
    }
    if (options.outputFolder) {
        return conflict("--output", "--output-dir");
    }
    // The same first-given rule: --json wins over --check, which wins over --update.
    if (*options.outputFile == "-") {
        // Standard output holds the descriptor alone.
        if (options.json || options.check || options.update) {
            return conflict(options.json    ? "--json"
                            : options.check ? "--check"
                                            : "--update",
                            "--output -");
        }
    }
    // --output needs exactly one command-line path, no lists, and that path must not be a folder.
    // front() is reached only when the size is 1, thanks to the short-circuit; "a.jar b.jar" fails
    // on the count.
    if (options.paths.size() != 1 || !options.pathLists.empty() ||
        folderError(options.paths.front()) == 0) {
        return fail(&why, ReasonText::kCliOutputOneArchive);
    }
    return true;
}

DescriptorOptions descriptorOptions(const Options& options, std::string folder,
                                    const DescriptorSigner* signer) {
    DescriptorOptions descriptors;
    descriptors.folder = std::move(folder);
    descriptors.signer = signer;
    descriptors.stem = options.wholeStem ? DescriptorStem::kWholeStem : DescriptorStem::kFirstDot;
    if (options.outputFile) {
        descriptors.toStandardOutput = *options.outputFile == "-";
        // Standard output leaves `file` empty, so descriptors have no file name to go to.
        descriptors.file = descriptors.toStandardOutput ? std::string{} : *options.outputFile;
    }
    // Without --url-prefix the prefix is empty.
    descriptors.urlPrefix = options.urlPrefix.value_or(std::string{});
    for (const auto& [name, value] : options.attributes) {
        descriptors.attributes.push_back({name, value});
    }
    descriptors.keepOwnLines = options.update;
    return descriptors;
}

bool prepareTrustedRoots(const Options& options, std::unique_ptr<TrustedRootSet>& roots,
                         Reason& why) {
    if (options.trustedRoots.empty()) {
        return true;
    }
    // --trust without --check is refused before the module is loaded.
    if (!options.check) {
        return fail(&why, ReasonText::kCliTrustWithoutCheck);
    }
    Reason cause;
    // When the module cannot be loaded, `cause` holds signingService's reason and roots stays
    // null; a load that fails leaves its own reason. Both end in the same kCliTrust message.
    if (const SigningService* service = signingService(cause)) {
        roots = service->loadTrustedRoots(options.trustedRoots, cause);
    }
    return roots != nullptr || fail(&why, ReasonText::kCliTrust, printableText(cause.message()));
}

unsigned defaultWorkers(const Options& options) {
    // hardware_concurrency may give 0, so there is at least one worker.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Lists or folders can give any number of archives, so every core is used. With 8 cores and 3
    // archive paths, 3 workers run; a folder among them gives 8.
    if (!options.pathLists.empty() || options.paths.size() >= cores) {
        return cores;
    }
    for (const std::string& path : options.paths) {
        if (folderError(path) == 0) {
            return cores;
        }
    }
    // No paths at all still gives one worker.
    return std::max(1u, unsigned(options.paths.size()));
}

}  // namespace tarnex::cli
