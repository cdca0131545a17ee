#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/serve/ServedSuites.h"
#include "core/descriptor/ManifestInMemory.h"

namespace tarnex::cli {

// A served suite's manifest, read as a conversion reads it (see readManifestInMemory); the
// archive's size in `archiveSize`. Safe on any thread: each has its own extraction site for the
// archives that need one.
ManifestInMemory readSuiteManifest(const ServedSuites& suites, std::size_t suite,
                                   std::uint64_t& archiveSize);

// What the page for a phone shows of a suite, from its manifest, as the bytes stand there.
struct SuiteDetails {
    std::uint64_t size = 0;
    Reason why;  // why it cannot be installed; none when it can
    std::string name, vendor, version;
    bool hasIcon = false;
    std::uint32_t iconWidth = 0, iconHeight = 0;  // the icon's size in pixels, as its header says
};

// The width and height a PNG image's header (its IHDR chunk) gives; nothing when the bytes are
// no PNG image or the header names no size.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::string_view png);

SuiteDetails readSuiteDetails(const ServedSuites& suites, std::size_t suite);

// The suite's icon, a PNG image that its manifest names (MIDlet-Icon, else the icon of
// MIDlet-1) and its archive holds, with a size in its header; nothing when there is none.
std::optional<std::string> readSuiteIcon(const ServedSuites& suites, std::size_t suite);

}  // namespace tarnex::cli
