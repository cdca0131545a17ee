/*
 * Turns a Range header value into one ByteRange for a file of known size. It handles the suffix
 * form ("-500"), the open form ("100-") and the closed form ("100-199"), each clamped to the file.
 * Anything it cannot read asks for the whole file. Only a first byte at or past the end, or an
 * empty suffix, is unsatisfiable.
 */
#include "cli/serve/ByteRange.h"

#include <charconv>
#include <string_view>

#include "core/descriptor/Manifest.h"

namespace tarnex::cli {
namespace {

// True only when the text is non-empty and from_chars consumed all of it: "", "12a" and a value
// too large for 64 bits all fail.
bool parseNumber(std::string_view text, std::uint64_t& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

ByteRange byteRangeOf(const char* header, std::uint64_t size) {
    if (!header) {
        return {ByteRange::Kind::kWhole, 0, size};
    }
    std::string_view text = trimBlanks(header);
    constexpr std::string_view kUnit = "bytes=";
    const auto dash = text.find('-');
    if (!text.starts_with(kUnit) || text.find(',') != std::string_view::npos ||
        dash == std::string_view::npos) {
        return {ByteRange::Kind::kWhole, 0, size};
    }
    const std::string_view from = trimBlanks(text.substr(kUnit.size(), dash - kUnit.size()));
    const std::string_view to = trimBlanks(text.substr(dash + 1));
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (from.empty()) {
        // The last bytes: "-500".
        if (!parseNumber(to, last)) {
            return {ByteRange::Kind::kWhole, 0, size};
        }
        // "-0" asks for no bytes, and an empty file has none to give, so neither can be satisfied.
        if (last == 0 || size == 0) {
            return {ByteRange::Kind::kUnsatisfiable, 0, 0};
        }
        // A suffix longer than the file takes all of it: "-500" of a 200-byte file gives first 0,
        // length 200; of a 1000-byte file it gives first 500, length 500.
        const std::uint64_t length = last < size ? last : size;
        return {ByteRange::Kind::kPart, size - length, length};
    }
    if (!parseNumber(from, first) || (!to.empty() && !parseNumber(to, last)) ||
        (!to.empty() && last < first)) {
        return {ByteRange::Kind::kWhole, 0, size};
    }
    if (first >= size) {
        return {ByteRange::Kind::kUnsatisfiable, 0, 0};
    }
    // Here first < size, so size > 0 and size - 1 cannot wrap: "bytes=100-" of 1000 bytes gives
    // first 100, length 900.
    if (to.empty() || last >= size) {
        last = size - 1;
    }
    return {ByteRange::Kind::kPart, first, last - first + 1};
}

}  // namespace tarnex::cli
