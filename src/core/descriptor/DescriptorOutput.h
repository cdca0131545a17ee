#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/descriptor/DescriptorWriter.h"

namespace tarnex {

// What both ways of reading the manifest share: the refusals that come before any reading and
// the writing of the descriptor itself, so that they give the same statuses and reasons.

// Why the archive `name`, open as `archiveFd`, must not get the descriptor at `descriptorPath`:
// a line break in the name would smuggle lines of its own into it, and a descriptor that is the
// archive's own file (an archive named "x.jad" or ".jad") would destroy the archive. No reason:
// the conversion may go on.
Reason refusalBeforeConverting(const std::string& name, int archiveFd,
                               const std::string& descriptorPath);

// The descriptor's first two lines: the archive's size and its name.
std::string descriptorHead(const std::string& name, std::uint64_t archiveSize);

// Writes the descriptor, or leaves it alone when it already holds these bytes; done, or which
// call failed and why, with that call's own error.
Outcome writeDescriptorFile(const std::string& descriptorPath,
                            std::initializer_list<std::string_view> parts);

}  // namespace tarnex
