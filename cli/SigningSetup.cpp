/*
 * Turns the signing options into a SuiteSigner or a problem message, checked in order: companion
 * options without --sign, then --sign with --check, then whatever LoadSigningIdentity reports.
 */
#include "SigningSetup.h"

#include "StringTable.h"

namespace tarnex::cli {
namespace {

std::string ValueOf(const CommandLine& line, const std::string& option) {
    const auto found = line.values.find(option);
    return found == line.values.end() ? std::string{} : found->second;
}

}  // namespace

SigningSetup SetUpSigning(const CommandLine& line) {
    if (!line.values.contains("--sign")) {
        // Checked in this order, so --certificate is the one named when both appear.
        for (const char* option : {"--certificate", "--passphrase-file"}) {
            if (line.values.contains(option)) {
                return {nullptr, FormatString(kTextCliNeedsSign, {option})};
            }
        }
        // No signer and no problem: the run goes on without signing.
        return {};
    }
    if (line.flags.contains("--check")) {
        return {nullptr, LoadString(kTextCliSignWithCheck)};
    }
    Reason why;
    std::optional<SigningIdentity> identity =
        LoadSigningIdentity({ValueOf(line, "--sign"), ValueOf(line, "--certificate"),
                             ValueOf(line, "--passphrase-file")},
                            why);
    if (!identity) {
        return {nullptr, FormatString(kTextCliCannotSign, {why.Message()})};
    }
    return {std::make_unique<SuiteSigner>(std::move(*identity)), {}};
}

}  // namespace tarnex::cli
