/*
 * Turns the signing options into a SigningSetup. Without a key, any option that only serves a key
 * is refused; with one, --check is refused, and then the module is loaded and asked for a signer.
 * Each refusal fills setup.problem and leaves setup.signer empty.
 */
#include "cli/SigningSetup.h"

#include "cli/SigningModule.h"
#include "core/text/PrintableText.h"

namespace tarnex::cli {

SigningSetup setUpSigning(const Options& options) {
    SigningSetup setup;
    if (!options.signingKey) {
        // The first given option, in this order, is named: --certificate with --passphrase-fd
        // reports --certificate.
        for (const auto& [given, name] :
             {std::pair{options.certificates.has_value(), "--certificate"},
              std::pair{options.passphraseFile.has_value(), "--passphrase-file"},
              std::pair{options.passphraseFd.has_value(), "--passphrase-fd"},
              std::pair{options.passphraseVariable.has_value(), "--passphrase-env"}}) {
            if (given) {
                fail(&setup.problem, ReasonText::kCliNeedsSign, name);
                break;
            }
        }
        return setup;
    }
    if (options.check) {
        fail(&setup.problem, ReasonText::kCliSignWithCheck);
        return setup;
    }
    Reason why;
    const SigningService* service = signingService(why);
    // Options left out go as empty strings, and -1 for the descriptor. Without a service,
    // loadSigner is not called and `why` already holds signingService's reason. Either way a
    // missing signer ends in kCliCannotSign.
    LoadedSigner signer =
        service ? service->loadSigner(
                      {*options.signingKey, options.certificates.value_or(std::string{}),
                       options.passphraseFile.value_or(std::string{}),
                       options.passphraseFd.value_or(-1),
                       options.passphraseVariable.value_or(std::string{})},
                      why)
                : LoadedSigner{};
    if (!signer.signer) {
        fail(&setup.problem, ReasonText::kCliCannotSign, printableText(why.message()));
        return setup;
    }
    setup.signer = std::move(signer);
    return setup;
}

}  // namespace tarnex::cli
