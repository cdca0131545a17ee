#pragma once

#include <memory>
#include <string>

#include "cli/Options.h"
#include "core/descriptor/SuiteSigner.h"

namespace tarnex::cli {

// The signer a run asks for, or why it cannot have one: a message for standard error, with
// which the run ends (status 2) before any archive is touched.
struct SigningSetup {
    std::unique_ptr<SuiteSigner> signer;  // none: the run does not sign
    std::string problem;
};

SigningSetup setUpSigning(const Options& options);

}  // namespace tarnex::cli
