#pragma once

#include <memory>
#include <set>
#include <string>

#include "CommandLine.h"
#include "SuiteSigner.h"

namespace tarnex::cli {

// The options that sign a run's descriptors; each takes a value.
inline const std::set<std::string> kSigningOptions = {"--sign", "--certificate",
                                                      "--passphrase-file"};

// The signer a run asks for, or why it cannot have one: a message for standard error, with
// which the run ends (status 2) before any archive is touched.
struct SigningSetup {
    std::unique_ptr<SuiteSigner> signer;  // none: the run does not sign
    std::string problem;
};

SigningSetup SetUpSigning(const CommandLine& line);

}  // namespace tarnex::cli
