#pragma once

#include <string>

#include "cli/Options.h"
#include "core/descriptor/SigningService.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// The signer a run asks for, or why it cannot have one: the reason, whose message is the line
// for standard error with which the run ends (status 2) before any archive is touched.
struct SigningSetup {
    LoadedSigner signer;  // no signer: the run does not sign
    Reason problem;
};

SigningSetup setUpSigning(const Options& options);

}  // namespace tarnex::cli
