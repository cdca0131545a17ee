#include "cli/SigningSetup.h"

#include "cli/SigningModule.h"
#include "core/text/PrintableText.h"
#include "core/text/StringTable.h"

namespace tarnex::cli {

SigningSetup setUpSigning(const Options& options) {
    if (!options.signingKey) {
        if (options.certificates) {
            return {{}, formatString(kTextCliNeedsSign, {"--certificate"})};
        }
        if (options.passphraseFile) {
            return {{}, formatString(kTextCliNeedsSign, {"--passphrase-file"})};
        }
        if (options.passphraseFd) {
            return {{}, formatString(kTextCliNeedsSign, {"--passphrase-fd"})};
        }
        if (options.passphraseVariable) {
            return {{}, formatString(kTextCliNeedsSign, {"--passphrase-env"})};
        }
        return {};
    }
    if (options.check) {
        return {{}, loadString(kTextCliSignWithCheck)};
    }
    Reason why;
    const SigningService* service = signingService(why);
    LoadedSigner signer =
        service ? service->loadSigner(
                      {*options.signingKey, options.certificates.value_or(std::string{}),
                       options.passphraseFile.value_or(std::string{}),
                       options.passphraseFd.value_or(-1),
                       options.passphraseVariable.value_or(std::string{})},
                      why)
                : LoadedSigner{};
    if (!signer.signer) {
        return {{}, formatString(kTextCliCannotSign, {printableText(why.message())})};
    }
    return {std::move(signer), {}};
}

}  // namespace tarnex::cli
