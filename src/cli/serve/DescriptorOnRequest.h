#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/serve/ServedSuites.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// A suite's descriptor as the server hands it to a phone.
struct ServedDescriptor {
    std::string bytes;    // empty when there is none: `why`
    Reason why;           // why the suite has no descriptor to install from
    std::string warning;  // what is wrong with the descriptor beside the archive, if anything
};

// The descriptor of the served suite `suite`, made now, written nowhere: the descriptor that
// stands beside the archive when its MIDlet-Jar-URL names this archive, else the descriptor a
// conversion would write (the size line, the URL line, the manifest byte for byte). Either way
// with the URL lines of this server: MIDlet-Jar-URL is `jarUrl` and MIDlet-Install-Notify
// `notifyUrl`; nothing else changes.
ServedDescriptor descriptorOnRequest(const ServedSuites& suites, std::size_t suite,
                                     std::string_view jarUrl, std::string_view notifyUrl);

// The descriptor with its MIDlet-Jar-URL line (the first; any later one is dropped, as it would
// win with readers that take the last) made `jarUrl`, followed by the line MIDlet-Install-Notify:
// `notifyUrl` in place of any such line it had. Each line keeps its own line end; continuation
// lines go with the line they continue.
std::string withServerLines(std::string_view descriptor, std::string_view jarUrl,
                            std::string_view notifyUrl);

}  // namespace tarnex::cli
