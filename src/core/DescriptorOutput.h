#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DescriptorWriter.h"

namespace tarnex {

// Writes the descriptor of the archive `name` (of `archiveSize` bytes) to `descriptorPath`: the
// size line, the URL line and the manifest, byte for byte. Done, or why it could not be written.
Outcome WriteDescriptorFile(const std::string& name, const std::string& descriptorPath,
                            std::uint64_t archiveSize, std::string_view manifest);

}  // namespace tarnex
