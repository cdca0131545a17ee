#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "cli/serve/ServedSuites.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// A suite's descriptor as the server hands it to a phone.
struct ServedDescriptor {
    std::string bytes;         // empty when there is none: `why`
    Reason why;                // why the suite has no descriptor to install from
    std::string warning;       // what is wrong with the descriptor beside the archive, if anything
    std::time_t modified = 0;  // when the newest of the files it is made from last changed
};

// The descriptor of the served suite `suite`, made now, written nowhere: the descriptor that
// stands beside the archive when its MIDlet-Jar-URL names this archive, else the descriptor a
// conversion would write (the size line, the URL line, the manifest byte for byte). Either way
// with the lines of this server (see withServerLines): MIDlet-Jar-Size the size of the archive
// as it stands now, MIDlet-Jar-URL `jarUrl`, MIDlet-Install-Notify and MIDlet-Delete-Notify
// `notifyUrl`; nothing else changes.
ServedDescriptor descriptorOnRequest(const ServedSuites& suites, std::size_t suite,
                                     std::string_view jarUrl, std::string_view notifyUrl);

// The descriptor with the lines that this server states, MIDlet-Jar-Size: `jarSize`,
// MIDlet-Jar-URL: `jarUrl`, MIDlet-Install-Notify and MIDlet-Delete-Notify: `notifyUrl`, in
// place of the first line that states any of them; every other line that states one is dropped
// (a stale size or a manifest's own URL would win with readers that take the last). The other
// lines are kept as they are, each with its own line end; continuation lines go with the line
// they continue.
std::string withServerLines(std::string_view descriptor, std::uint64_t jarSize,
                            std::string_view jarUrl, std::string_view notifyUrl);

}  // namespace tarnex::cli
