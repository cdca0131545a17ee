#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnex::cli {

// The most a phone's install report may hold: a status code and its text, a line or two.
inline constexpr std::size_t kMaxNotifyBytes = 1024;

// The status of an install report's body, as MIDP's over-the-air installation sends it to
// MIDlet-Install-Notify: its first line ("900 Success", "904 JAR Size Mismatch", ...), blanks
// around it removed. Nothing when the body does not start with a three-digit status code.
std::optional<std::string> installStatus(std::string_view body);

// Whether a report's status (see installStatus) is one that phones send: 900 to 912.
bool isKnownStatus(std::string_view status);

// The line printed for a report: the status (one that phones do not send said to be unknown,
// so that it reads as no report of theirs), a tab, the archive's path, a tab, the phone's
// User-Agent; each as one line that hides nothing (see printableText).
std::string notifyLine(std::string_view status, std::string_view archivePath,
                       std::string_view userAgent);

}  // namespace tarnex::cli
