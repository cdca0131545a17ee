#include "ui/EndRule.h"

namespace tarnex {

EndAction EndRule(bool commandLineRun, bool needsAttention) {
    if (needsAttention) {
        return EndAction::BringForward;
    }
    return commandLineRun ? EndAction::CloseProgram : EndAction::Nothing;
}

}  // namespace tarnex
