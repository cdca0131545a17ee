#include "core/text/DisplayText.h"

#include <iconv.h>

#include <cerrno>
#include <optional>

#include "core/text/PrintableText.h"
#include "core/text/Utf8.h"

namespace tarnex {
namespace {

// The bytes decoded from GB18030 into UTF-8; nothing when they are not GB18030 throughout.
std::optional<std::string> fromGb18030(std::string_view bytes) {
    const iconv_t converter = ::iconv_open("UTF-8", "GB18030");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // Each GB18030 character (one to four bytes) becomes at most four bytes of UTF-8.
    std::string out(bytes.size() * 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* next = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = ::iconv(converter, &in, &inLeft, &next, &outLeft);
    ::iconv_close(converter);
    if (result == std::size_t(-1) || inLeft != 0) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string displayText(std::string_view bytes) {
    if (isWellFormedUtf8(bytes)) {
        return printableText(bytes);
    }
    if (const std::optional<std::string> decoded = fromGb18030(bytes)) {
        return printableText(*decoded);
    }
    return printableText(bytes);
}

}  // namespace tarnex
