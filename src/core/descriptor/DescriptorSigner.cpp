#include "core/descriptor/DescriptorSigner.h"

namespace tarnex {

ManifestBeforeLines manifestBeforeAddedLines(std::string_view manifest) {
    const std::size_t lastText = manifest.find_last_not_of("\r\n");
    if (lastText == std::string_view::npos) {
        return {};  // nothing but line breaks, or nothing at all
    }
    std::size_t end = lastText + 1;
    if (end == manifest.size()) {
        return {manifest, "\r\n"};
    }
    // Keep the last line's own line end (CR LF, LF or CR), drop the empty lines after it.
    end += manifest.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    return {manifest.substr(0, end), {}};
}

}  // namespace tarnex
