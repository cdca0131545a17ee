/*
 * Turns raw bytes into JSON text. jsonString walks the bytes one byte or one UTF-8 sequence at a
 * time, escaping quotes, backslashes and controls. jsonBytes uses it only for valid UTF-8 and
 * otherwise wraps a base64 encoding, so any bytes come back whole.
 */
#include "cli/JsonText.h"

#include <algorithm>
#include <cstdio>

#include "core/descriptor/Manifest.h"
#include "core/text/Utf8.h"

namespace tarnex::cli {
namespace {

void appendEscape(std::string& out, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", value);
    out += escape;
}

}  // namespace

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += char(byte);
            ++at;
        } else if (byte < 0x20 || byte == 0x7F) {
            appendEscape(out, byte);
            ++at;
        } else if (byte < 0x80) {
            out += char(byte);
            ++at;
        } else if (const std::size_t length = utf8SequenceLength(bytes, at); length > 0) {
            // C1 controls and U+2028/U+2029 go as escapes: the value is the same, and a reader
            // that splits the output at every Unicode line break still sees one record a line.
            if (const char32_t character = utf8CodePoint(bytes, at, length);
                isHiddenBreakOrControl(character)) {
                appendEscape(out, unsigned(character));
            } else {
                out.append(bytes.substr(at, length));
            }
            at += length;
        } else {
            appendEscape(out, 0xDC00 + byte);
            ++at;
        }
    }
    return out + '"';
}

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        unsigned group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // Three bytes pack into 24 bits, with missing ones as zero. A final lone byte 'M'
            // (0x4D) gives the digits T and Q, then two '=', making "TQ==".
            group = group << 8 | (k < count ? static_cast<unsigned char>(bytes[at + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // A group of count bytes yields count+1 digits, and the rest of the four are padding.
            out += k <= count ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return out;
}

std::string jsonBytes(std::string_view bytes) {
    return isUtf8(bytes) ? jsonString(bytes) : "{\"bytes\":\"" + base64(bytes) + "\"}";
}

}  // namespace tarnex::cli
