/*
 * Picks the end action: attention brings the window forward, else command-line runs close.
 */
#include "ui/EndRule.h"

namespace tarnex {

EndAction endRule(bool commandLineRun, bool needsAttention) {
    if (needsAttention) {
        return EndAction::kBringForward;
    }
    return commandLineRun ? EndAction::kCloseProgram : EndAction::kNothing;
}

}  // namespace tarnex
