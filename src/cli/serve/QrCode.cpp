#include "cli/serve/QrCode.h"

#include <qrencode.h>

#include <cerrno>
#include <memory>

#include "cli/serve/LibraryLoading.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {
namespace {

// Every libqrencode since 3.0 keeps this interface; Debian ships it as libqrencode4.
constexpr const char* kLibraryName = "libqrencode.so.4";

struct QrLibrary {
    decltype(&QRcode_encodeString) encodeString = nullptr;
    decltype(&QRcode_free) free = nullptr;
    Reason why;  // none when both were found
};

QrLibrary load() {
    QrLibrary library;
    const LoadedLibrary loaded = loadLibrary(kLibraryName);
    if (!loaded.handle) {
        library.why = loaded.why;
        return library;
    }
    bindSymbol(loaded, kLibraryName, "QRcode_encodeString", library.encodeString, library.why);
    bindSymbol(loaded, kLibraryName, "QRcode_free", library.free, library.why);
    return library;
}

// Black on bright white, then back to the terminal's own colours at the end of each line, so
// that nothing bleeds past the code when the terminal scrolls or is resized.
constexpr std::string_view kDarkOnLight = "\x1B[30;107m";
constexpr std::string_view kPlain = "\x1B[0m";

}  // namespace

std::optional<std::vector<std::string>> qrCodeLines(std::string_view text, Reason& why) {
    static const QrLibrary kLibrary = load();
    if (kLibrary.why) {
        fail(&why, ReasonText::kServeCannotShowQr, text, kLibrary.why.message());
        return std::nullopt;
    }
    // Medium error correction: a code a phone reads off a screen at an angle, still small.
    const std::string owned(text);
    errno = 0;
    const std::unique_ptr<QRcode, decltype(kLibrary.free)> code(
        kLibrary.encodeString(owned.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), kLibrary.free);
    if (!code) {
        const int error = errno != 0 ? errno : EINVAL;
        fail(&why, ReasonText::kServeCannotShowQr, text, systemErrorText(error));
        return std::nullopt;
    }
    const int width = code->width;
    const int side = width + 2 * kQrQuietZone;
    const auto dark = [&](int row, int column) {
        row -= kQrQuietZone;
        column -= kQrQuietZone;
        return row >= 0 && row < width && column >= 0 && column < width &&
               (code->data[row * width + column] & 1) != 0;
    };
    std::vector<std::string> lines;
    for (int row = 0; row < side; row += 2) {
        std::string line(kDarkOnLight);
        for (int column = 0; column < side; ++column) {
            const bool top = dark(row, column);
            const bool bottom = dark(row + 1, column);
            line += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        lines.push_back(line + std::string(kPlain));
    }
    return lines;
}

}  // namespace tarnex::cli
