/*
 * Reads a phone's install report and turns it into one printable line. installStatus takes the
 * status from the report's body, isKnownStatus checks its code against the range phones send, and
 * notifyLine joins the status, the archive's path and the User-Agent with tabs.
 */
#include "cli/serve/InstallNotify.h"

#include <charconv>

#include "core/descriptor/Manifest.h"
#include "core/text/AsciiCase.h"
#include "core/text/PrintableText.h"
#include "core/text/StringTable.h"

namespace tarnex::cli {

std::optional<std::string> installStatus(std::string_view body) {
    while (!body.empty() && isAsciiSpace(body.front())) {
        body.remove_prefix(1);
    }
    std::size_t at = 0;
    const std::string_view line = trimBlanks(nextLine(body, at));
    const auto digit = [&](std::size_t k) { return line[k] >= '0' && line[k] <= '9'; };
    // The status is three digits, then either the line's end or a space: "900 Success" and "900"
    // pass, while "9000" and "90 OK" do not. The size test comes first, so the lambda never reads
    // past the line.
    const bool coded = line.size() >= 3 && digit(0) && digit(1) && digit(2) &&
                       (line.size() == 3 || line[3] == ' ');
    return coded ? std::optional(std::string(line)) : std::nullopt;
}

bool isKnownStatus(std::string_view status) {
    // The codes MIDP's installer sends: 900 Success up to 912 Deletion Notification.
    int code = 0;
    const std::string_view digits = status.substr(0, 3);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    return digits.size() == 3 && error == std::errc{} && end == digits.data() + digits.size() &&
           code >= 900 && code <= 912;
}

std::string notifyLine(std::string_view status, std::string_view archivePath,
                       std::string_view userAgent) {
    const std::string shown = isKnownStatus(status)
                                  ? printableText(status)
                                  : formatString(kTextServeUnknownStatus, {printableText(status)});
    return shown + "\t" + printableText(archivePath) + "\t" + printableText(userAgent);
}

}  // namespace tarnex::cli
