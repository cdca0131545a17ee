#include "core/text/SystemError.h"

#include <cerrno>
#include <cstring>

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
    return std::strerror(error);
}

}  // namespace tarnex
