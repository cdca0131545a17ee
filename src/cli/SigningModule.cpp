/*
 * Loads the signing module at most once a process. load tries two paths under the running
 * program's folder, opens the first one present with dlopen, and asks its entry point for the
 * service. signingService keeps the outcome in a function-local static, and hands each caller the
 * stored reason when loading failed.
 */
#include "cli/SigningModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "TarnexConfig.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {
namespace {

using Entry = const SigningService* (*)(int interfaceVersion, const char* programVersion,
                                        int language);

// The folder of the running program, whatever path or link started it.
std::string programFolder() {
    char path[PATH_MAX];
    // One byte is kept back from the buffer. readlink does not end the path with a NUL, so the
    // returned length alone builds the string.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        // An empty folder makes load skip every candidate.
        return {};
    }
    const std::string program(path, std::size_t(length));
    // The path from /proc/self/exe is absolute, so it has a "/": "/usr/bin/tarnex-cli" gives
    // "/usr/bin".
    return program.substr(0, program.rfind('/'));
}

struct Loaded {
    const SigningService* service = nullptr;
    Reason why;
};

Loaded load() {
    const std::string folder = programFolder();
    const std::string candidates[] = {joinPath(folder, TARNEX_SIGNING_MODULE_FROM_BIN),
                                      joinPath(folder, TARNEX_SIGNING_MODULE_NAME)};
    // This reason is kept when neither file exists; every later failure replaces it, so the last
    // candidate tried is the one reported.
    std::string problem = candidates[0] + ": " + systemErrorText(ENOENT);
    for (const std::string& path : candidates) {
        if (folder.empty() || ::access(path.c_str(), F_OK) != 0) {
            continue;
        }
        // Never unloaded: what the service hands out is freed by the module's own code.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            problem = ::dlerror();
            continue;
        }
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, "tarnexSigningService"));
        // A missing symbol or a null service counts alike: the path is reported with the
        // kCliOtherModule text, and the next candidate is tried.
        const SigningService* service =
            entry ? entry(kSigningServiceVersion, TARNEX_VERSION, int(currentLanguage())) : nullptr;
        if (service) {
            return {service, {}};
        }
        problem = path + ": " + loadString(kTextCliOtherModule);
    }
    return {nullptr, {ReasonText::kSigningUnavailable, {problem}}};
}

}  // namespace

const SigningService* signingService(Reason& why) {
    // Initialised once, even with several threads; a failure is never retried, and each caller
    // gets a copy of its reason.
    static const Loaded kLoaded = load();
    if (!kLoaded.service) {
        why = kLoaded.why;
    }
    return kLoaded.service;
}

}  // namespace tarnex::cli
