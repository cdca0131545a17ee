#include "core/text/SystemError.h"

#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tarnex {
namespace {

struct ErrorText {
    int error;
    TextId text;
};

// The errors users meet when archives, descriptors and folders cannot be read or written.
constexpr ErrorText kCatalogued[] = {
    {ENOENT, kErrorNoSuchFile},  {EACCES, kErrorPermissionDenied},
    {EPERM, kErrorNotPermitted}, {EROFS, kErrorReadOnlyFileSystem},
    {ENOSPC, kErrorNoSpace},     {EISDIR, kErrorIsFolder},
    {ENOTDIR, kErrorNotFolder},  {ELOOP, kErrorTooManyLinks},
    {EIO, kErrorInputOutput},    {ENAMETOOLONG, kErrorNameTooLong},
    {EFBIG, kErrorFileTooLarge},
};

// A locale whose messages are the C library's in `messages` and whose character set is UTF-8,
// the encoding of every text the programs compose; null when either is not installed.
locale_t utf8MessageLocale(const char* messages) {
    locale_t base = ::newlocale(LC_MESSAGES_MASK, messages, locale_t(nullptr));
    if (base == locale_t(nullptr)) {
        return base;
    }
    locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
    if (utf8 == locale_t(nullptr)) {
        ::freelocale(base);
    }
    return utf8;
}

// Where the C library finds its Chinese texts: the user's own locale when it is a Chinese one
// (zh_TW's words for a user of zh_TW), else zh_CN's; the C locale, and so English, when no
// Chinese locale is installed.
locale_t chineseLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            if (std::string_view(value).substr(0, 2) == "zh") {
                if (locale_t own = utf8MessageLocale(value)) {
                    return own;
                }
            }
            break;
        }
    }
    for (const char* name : {"zh_CN.UTF-8", "zh_CN.GB18030", "zh_CN.GBK", "zh_CN"}) {
        if (locale_t chinese = utf8MessageLocale(name)) {
            return chinese;
        }
    }
    return utf8MessageLocale("C");
}

// The C library's own words for an error the catalogue has no text for, in the language (from
// its translations, when they are installed), always in UTF-8.
std::string libraryErrorText(int error, Language language) {
    // Made once, kept for the life of the process, read from any thread.
    static const locale_t kEnglish = utf8MessageLocale("C");
    static const locale_t kChinese = chineseLocale();
    const locale_t locale = language == Language::kSimplifiedChinese ? kChinese : kEnglish;
    if (locale == locale_t(nullptr)) {
        return std::strerror(error);
    }
    return ::strerror_l(error, locale);
}

}  // namespace

std::string systemErrorText(int error) {
    return systemErrorText(error, currentLanguage());
}

std::string systemErrorText(int error, Language language) {
    for (const ErrorText& known : kCatalogued) {
        if (known.error == error) {
            return loadString(known.text, language);
        }
    }
    return libraryErrorText(error, language);
}

}  // namespace tarnex
