#pragma once

namespace tarnex {

// What the window does when a pass has ended.
enum class EndAction { kNothing, kCloseProgram, kBringForward };

// A run started with a file closes when its pass needed no attention; any pass that needed
// attention brings the main window forward.
EndAction endRule(bool commandLineRun, bool needsAttention);

}  // namespace tarnex
