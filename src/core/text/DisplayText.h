#pragma once

#include <string>
#include <string_view>

namespace tarnex {

// Bytes from outside (a file name, a suite's name from its manifest) as UTF-8 text to show,
// decoded as the window program shows names: as UTF-8 when they are, else as GB18030 (which
// covers GBK, the encoding of names and manifests from Chinese Windows machines) when they
// decode cleanly as that, else through printableText's escapes. Controls and backslashes are
// escaped either way (see printableText), so the text is always one line that hides nothing.
std::string displayText(std::string_view bytes);

}  // namespace tarnex
