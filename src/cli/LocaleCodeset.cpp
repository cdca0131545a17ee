#include "cli/LocaleCodeset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>

#include "core/text/AsciiCase.h"

namespace tarnex::cli {
namespace {

// Sets that need no conversion: UTF-8 itself, and the C locale's ASCII.
bool passesAsItIs(std::string_view codeset) {
    return codeset.empty() || equalsIgnoringAsciiCase(codeset, "UTF-8") ||
           equalsIgnoringAsciiCase(codeset, "UTF8") ||
           equalsIgnoringAsciiCase(codeset, "ANSI_X3.4-1968") ||
           equalsIgnoringAsciiCase(codeset, "ASCII");
}

// The length of the UTF-8 sequence that starts with `lead`: 1 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xf0 && lead <= 0xf4) {
        return 4;
    }
    if (lead >= 0xe0) {
        return lead <= 0xef ? 3 : 1;
    }
    return lead >= 0xc2 ? 2 : 1;
}

}  // namespace

LocaleCodeset LocaleCodeset::fromEnvironment() {
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (locale == locale_t(nullptr)) {
        return LocaleCodeset(std::string());
    }
    std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return LocaleCodeset(std::move(codeset));
}

LocaleCodeset::LocaleCodeset(std::string codeset)
    : m_codeset(passesAsItIs(codeset) ? std::string() : std::move(codeset)) {}

std::string LocaleCodeset::fromUtf8(std::string_view text) const {
    if (m_codeset.empty()) {
        return std::string(text);
    }
    const iconv_t converter = ::iconv_open(m_codeset.c_str(), "UTF-8");
    if (converter == iconv_t(-1)) {
        return std::string(text);
    }
    std::string converted;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
        converted.append(buffer, std::size_t(out - buffer));
        if (result == std::size_t(-1) && errno != E2BIG) {
            // A character this set lacks, or bytes that are not UTF-8: one "?" for each.
            const std::size_t skipped =
                std::min(inLeft, sequenceLength(static_cast<unsigned char>(*in)));
            converted += '?';
            in += skipped;
            inLeft -= skipped;
        }
    }
    // Back to the initial shift state, for the sets that have one.
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    ::iconv(converter, nullptr, nullptr, &out, &outLeft);
    converted.append(buffer, std::size_t(out - buffer));
    ::iconv_close(converter);
    return converted;
}

}  // namespace tarnex::cli
