#pragma once

#include <cstdint>

namespace tarnex {

// The drop box's screen position, kept between runs in its fixed 8-byte file. (The window's
// size and column widths are kept too, in a settings file of their own beside it.)
struct DropBoxPosition {
    std::int32_t dropBoxX = 0;
    std::int32_t dropBoxY = 0;
};

}  // namespace tarnex
