#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/descriptor/ArchiveConversion.h"

namespace tarnex {

// What both ways of reading the manifest share: the refusals that come before any reading and
// the writing of the descriptor itself, so that they give the same statuses and reasons.

// Why the archive `name`, open as `archiveFd`, must not get the descriptor at `descriptorPath`:
// a line break in the name would smuggle lines of its own into it, and a descriptor that is the
// archive's own file (an archive named "x.jad" or ".jad") would destroy the archive. No reason:
// the conversion may go on.
Reason refusalBeforeConverting(const std::string& name, int archiveFd,
                               const std::string& descriptorPath);

// Descriptors are small; one is never read past this.
inline constexpr std::size_t kMaxDescriptorBytes = 16u * 1024 * 1024;

// The descriptor's first two lines: the archive's size and its URL, which is the archive's name,
// or `urlPrefix` followed by the name percent-encoded when a prefix is given.
std::string descriptorHead(const std::string& name, std::uint64_t archiveSize,
                           std::string_view urlPrefix = {});

// What a descriptor is made of besides the two lines: the archive's manifest (and its main
// section's attributes), and the signature lines that end it when it is signed.
struct DescriptorBody {
    std::string_view manifest;
    const ParsedManifest& attributes;
    std::string_view signatureLines;  // empty: unsigned
    // Who may read the archive: the descriptor holds its manifest, so no one else reads it
    // either (root converting a link in another user's folder must not hand its target out).
    mode_t readBits = S_IRUSR | S_IRGRP | S_IROTH;
};

// Writes the descriptor of the archive `name` of `archiveSize` bytes at `descriptorPath` (or to
// standard output) as `options` say: the two lines, the manifest, the kept lines of the
// descriptor already there and the added attributes, then the signature. A descriptor that
// already holds these bytes is left alone. Done, with what the user should know of the lines
// it kept or added as warnings; or which call failed and why, with that call's own error.
Outcome writeDescriptor(const std::string& descriptorPath, const std::string& name,
                        std::uint64_t archiveSize, const DescriptorBody& body,
                        const DescriptorOptions& options);

}  // namespace tarnex
