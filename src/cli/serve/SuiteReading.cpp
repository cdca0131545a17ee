#include "cli/serve/SuiteReading.h"

#include <tuple>

#include "core/archive/JarReader.h"
#include "core/descriptor/Manifest.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FixedPaths.h"

namespace tarnex::cli {
namespace {

// Icons are small pictures for a phone's menu; a larger entry is not sent.
constexpr std::uint64_t kMaxIconBytes = 64 * 1024;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

// Each thread of the server extracts, when it must, through a site of its own; the site's
// lock keeps the threads, and other running copies, apart.
ExtractionSite& threadSite() {
    thread_local ExtractionSite site{extractionFolder()};
    return site;
}

// The archive entry that the manifest names as the suite's icon: MIDlet-Icon, else the second
// field of MIDlet-1 ("name, icon, class"); a leading "/" names the archive's top.
std::string iconEntry(const ParsedManifest& manifest) {
    std::string_view icon;
    if (const std::string* own = manifest.value("MIDlet-Icon")) {
        icon = trimBlanks(*own);
    } else if (const std::string* first = manifest.value("MIDlet-1")) {
        const std::string_view fields = *first;
        const auto comma = fields.find(',');
        if (comma != std::string_view::npos) {
            const std::string_view rest = fields.substr(comma + 1);
            icon = trimBlanks(rest.substr(0, rest.find(',')));
        }
    }
    while (icon.starts_with('/')) {
        icon.remove_prefix(1);
    }
    return std::string(icon);
}

std::optional<std::string> readIcon(const ServedSuites& suites, std::size_t suite,
                                    const ParsedManifest& manifest) {
    const std::string entry = iconEntry(manifest);
    if (entry.empty()) {
        return std::nullopt;
    }
    const std::string path = suites.path(suite);
    std::uint64_t size = 0;
    Reason why;
    UniqueFd file = suites.openInside(path, size, why);
    JarReader reader;
    std::string icon;
    // A phone's page sets the size it shows an icon at from the header: an icon without one is
    // not shown.
    if (!file || !reader.open(path.c_str(), std::move(file)) ||
        !reader.readEntry(entry, kMaxIconBytes, icon) || !pngSize(icon)) {
        return std::nullopt;
    }
    return icon;
}

std::uint32_t bigEndian32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (const char byte : bytes.substr(0, 4)) {
        value = (value << 8) | std::uint8_t(byte);
    }
    return value;
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::string_view png) {
    // The signature, then the first chunk, which must be IHDR: its length (13), its type, the
    // width and the height, each four bytes, most significant first, and at most 2^31 - 1.
    constexpr std::size_t kHeaderEnd = 24;
    if (png.size() < kHeaderEnd || !png.starts_with(kPngSignature) ||
        bigEndian32(png.substr(8)) != 13 || png.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    const std::uint32_t width = bigEndian32(png.substr(16));
    const std::uint32_t height = bigEndian32(png.substr(20));
    constexpr std::uint32_t kLargest = 0x7FFFFFFF;
    if (width == 0 || height == 0 || width > kLargest || height > kLargest) {
        return std::nullopt;
    }
    return std::pair(width, height);
}

ManifestInMemory readSuiteManifest(const ServedSuites& suites, std::size_t suite,
                                   std::uint64_t& archiveSize) {
    const std::string path = suites.path(suite);
    ManifestInMemory read;
    UniqueFd file = suites.openInside(path, archiveSize, read.why);
    if (!file) {
        return read;
    }
    return readManifestInMemory(path, std::move(file), archiveSize, threadSite());
}

SuiteDetails readSuiteDetails(const ServedSuites& suites, std::size_t suite) {
    SuiteDetails details;
    ManifestInMemory read = readSuiteManifest(suites, suite, details.size);
    if (read.result != ManifestInMemory::Result::kRead) {
        details.why = std::move(read.why);
        return details;
    }
    const ParsedManifest manifest = parseManifest(read.manifest, true);
    const auto valueOf = [&](std::string_view name) {
        const std::string* value = manifest.value(name);
        return value ? *value : std::string{};
    };
    details.name = valueOf("MIDlet-Name");
    details.vendor = valueOf("MIDlet-Vendor");
    details.version = valueOf("MIDlet-Version");
    if (const std::optional<std::string> icon = readIcon(suites, suite, manifest)) {
        details.hasIcon = true;
        std::tie(details.iconWidth, details.iconHeight) = *pngSize(*icon);
    }
    return details;
}

std::optional<std::string> readSuiteIcon(const ServedSuites& suites, std::size_t suite) {
    std::uint64_t size = 0;
    const ManifestInMemory read = readSuiteManifest(suites, suite, size);
    if (read.result != ManifestInMemory::Result::kRead) {
        return std::nullopt;
    }
    return readIcon(suites, suite, parseManifest(read.manifest, true));
}

}  // namespace tarnex::cli
