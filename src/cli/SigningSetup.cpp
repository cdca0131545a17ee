#include "cli/SigningSetup.h"

#include "core/files/Paths.h"
#include "core/text/StringTable.h"

namespace tarnex::cli {

SigningSetup setUpSigning(const Options& options) {
    if (!options.signingKey) {
        if (options.certificates) {
            return {nullptr, formatString(kTextCliNeedsSign, {"--certificate"})};
        }
        if (options.passphraseFile) {
            return {nullptr, formatString(kTextCliNeedsSign, {"--passphrase-file"})};
        }
        if (options.passphraseFd) {
            return {nullptr, formatString(kTextCliNeedsSign, {"--passphrase-fd"})};
        }
        if (options.passphraseVariable) {
            return {nullptr, formatString(kTextCliNeedsSign, {"--passphrase-env"})};
        }
        return {};
    }
    if (options.check) {
        return {nullptr, loadString(kTextCliSignWithCheck)};
    }
    Reason why;
    std::optional<SigningIdentity> identity = loadSigningIdentity(
        {*options.signingKey, options.certificates.value_or(std::string{}),
         options.passphraseFile.value_or(std::string{}), options.passphraseFd.value_or(-1),
         options.passphraseVariable.value_or(std::string{})},
        why);
    if (!identity) {
        return {nullptr, formatString(kTextCliCannotSign, {printablePath(why.message())})};
    }
    return {std::make_unique<SuiteSigner>(std::move(*identity)), {}};
}

}  // namespace tarnex::cli
