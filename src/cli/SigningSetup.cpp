#include "cli/SigningSetup.h"

#include "core/files/Paths.h"
#include "core/text/StringTable.h"

namespace tarnex::cli {

SigningSetup SetUpSigning(const Options& options) {
    if (!options.signingKey) {
        if (options.certificates) {
            return {nullptr, FormatString(kTextCliNeedsSign, {"--certificate"})};
        }
        if (options.passphraseFile) {
            return {nullptr, FormatString(kTextCliNeedsSign, {"--passphrase-file"})};
        }
        if (options.passphraseFd) {
            return {nullptr, FormatString(kTextCliNeedsSign, {"--passphrase-fd"})};
        }
        if (options.passphraseVariable) {
            return {nullptr, FormatString(kTextCliNeedsSign, {"--passphrase-env"})};
        }
        return {};
    }
    if (options.check) {
        return {nullptr, LoadString(kTextCliSignWithCheck)};
    }
    Reason why;
    std::optional<SigningIdentity> identity = LoadSigningIdentity(
        {*options.signingKey, options.certificates.value_or(std::string{}),
         options.passphraseFile.value_or(std::string{}), options.passphraseFd.value_or(-1),
         options.passphraseVariable.value_or(std::string{})},
        why);
    if (!identity) {
        return {nullptr, FormatString(kTextCliCannotSign, {PrintablePath(why.Message())})};
    }
    return {std::make_unique<SuiteSigner>(std::move(*identity)), {}};
}

}  // namespace tarnex::cli
