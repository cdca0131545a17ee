// The one symbol the signing module shows: tarnex-cli looks it up after loading the module, and
// reaches the signing code through the interface it returns.
#include <cstring>

#include "TarnexConfig.h"
#include "core/signing/OpenSslSigning.h"
#include "core/text/StringTable.h"

// The module holds its own copy of the catalogue, which speaks the language the program chose.
// Nothing is returned to a program of another version or interface: the shapes of what crosses
// would not match.
extern "C" __attribute__((visibility("default"))) const tarnex::SigningService*
tarnexSigningService(int interfaceVersion, const char* programVersion, int language) {
    if (interfaceVersion != tarnex::kSigningServiceVersion || !programVersion ||
        std::strcmp(programVersion, TARNEX_VERSION) != 0) {
        return nullptr;
    }
    tarnex::setLanguage(language == int(tarnex::Language::kEnglish)
                            ? tarnex::Language::kEnglish
                            : tarnex::Language::kSimplifiedChinese);
    return &tarnex::openSslSigning();
}
