#include "core/text/PrintableText.h"

#include <algorithm>

#include "core/text/Utf8.h"

namespace tarnex {
namespace {

void appendOctal(std::string& out, unsigned char byte) {
    const char octal[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)),
                          char('0' + (byte & 7))};
    out.append(octal, sizeof octal);
}

}  // namespace

std::string printableText(std::string_view text) {
    static constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
    static constexpr std::string_view kLetters = "abtnvfr";
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // A byte that starts no well-formed character is escaped alone, and the bytes after
            // it are judged afresh. A C1 control or a line or paragraph separator is escaped
            // whole, byte by byte: terminals and text views would act on it, not show it.
            const std::size_t length = utf8SequenceLength(text, at);
            const std::string_view sequence = text.substr(at, std::max<std::size_t>(length, 1));
            if (length == 0 || isHiddenBreakOrControl(utf8CodePoint(text, at, length))) {
                for (const char part : sequence) {
                    appendOctal(printable, static_cast<unsigned char>(part));
                }
            } else {
                printable.append(sequence);
            }
            at += sequence.size();
            continue;
        }
        ++at;
        if (c == '\\') {
            printable += "\\\\";
        } else if (const auto named = kNamed.find(c); c != 0 && named != std::string_view::npos) {
            printable += '\\';
            printable += kLetters[named];
        } else if (byte < 0x20 || byte == 0x7F) {
            appendOctal(printable, byte);
        } else {
            printable += c;
        }
    }
    return printable;
}

}  // namespace tarnex
