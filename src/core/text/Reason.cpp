#include "core/text/Reason.h"

#include "core/text/StringTable.h"

namespace tarnex {

std::string Reason::Message() const {
    return *this ? FormatString(int(text), {detail}) : std::string{};
}

}  // namespace tarnex
