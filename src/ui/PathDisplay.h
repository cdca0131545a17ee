#pragma once

#include <QString>
#include <string>

namespace tarnex {

// A path of the file system's bytes, decoded to be shown as core/text's displayText shows it: as
// UTF-8, else as GB18030 where it decodes cleanly, else with the bytes that are not UTF-8 as
// octal escapes ("\377"); controls and backslashes escaped either way. The text is for display
// only and never goes back to the file system.
QString fromNativePath(const std::string& path);
// The file system's path that a dialog or the list showed as `shown`. A name whose bytes are not
// UTF-8 is shown decoded otherwise (or comes back from Qt's dialogs with U+FFFD in it); such a
// component is looked up among its folder's entries by how each entry is shown. A path that
// names nothing is encoded as it stands.
std::string nativePathOf(const QString& shown);
// A tooltip that shows `text` as it stands. Qt takes a tooltip that looks like HTML for HTML, and
// names and manifest values come from archives: such a text is escaped, so that no tag in it is
// ever rendered or loads anything.
QString literalTooltip(const QString& text);

}  // namespace tarnex
