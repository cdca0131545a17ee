#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "core/descriptor/ArchiveConversion.h"
#include "core/descriptor/SigningService.h"
#include "core/files/UniqueFd.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// What a run of tarnex-cli sets up before any archive is read, and the checks of its options:
// each gives false when it fails, with the reason in `why`, whose message is the line for
// standard error.

// False when something is wrong with the paths; true when they can be run. A run given lists of
// paths may find nothing to do: an empty list is a pipeline that found no archive.
bool checkPaths(const std::vector<std::string>& paths, bool fromLists, Reason& why);

// The folder for descriptors as given, without the "/" at its end (the root stays "/"); false
// when it is no folder, found before any archive is read.
bool prepareOutputFolder(const std::string& given, std::string& folder, Reason& why);

// Opens the folder the descriptors go to once, for the whole run, without following a link at
// its end: root writing into a folder that another user owns writes only there, however that
// user swaps the folder or its parent meanwhile. False when it cannot be opened.
bool holdOutputFolder(const std::string& folder, UniqueFd& fd, Reason& why);

// False when the options for build pipelines ask what cannot be done: options that contradict
// each other, or --output for anything but one archive. Found before any archive is read.
bool checkBuildOptions(const Options& options, Reason& why);

// Where the descriptors go and what goes into them, as the options ask.
DescriptorOptions descriptorOptions(const Options& options, std::string folder,
                                    const DescriptorSigner* signer);

// The roots --check trusts: none when --trust is not given (the system's are taken). False when
// --trust goes without --check or its certificates cannot be read, found before any archive is
// read.
bool prepareTrustedRoots(const Options& options, std::unique_ptr<TrustedRootSet>& roots,
                         Reason& why);

// The workers a run converts on when -j does not say: one a core, but no more than there are
// archives when the command line names them all (as make's one archive a process does), so that
// such a run starts no thread it has no work for.
unsigned defaultWorkers(const Options& options);

}  // namespace tarnex::cli
