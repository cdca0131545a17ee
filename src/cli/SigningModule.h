#pragma once

#include "core/descriptor/SigningService.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// The signing service, from the module that holds it and OpenSSL with it, loaded the first time
// it is asked for: tarnex-cli starts without libcrypto, and only a run that signs, reads roots to
// trust or meets a signed descriptor loads it. The module is looked for where the package puts
// it, relative to the folder of the running program, then beside the program (the build tree).
// Null, with the reason in `why`, when it cannot be loaded; it is tried once a run.
const SigningService* signingService(Reason& why);

}  // namespace tarnex::cli
