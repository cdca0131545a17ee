#include "core/text/Reason.h"

#include "core/text/StringTable.h"

namespace tarnex {

std::string Reason::message() const {
    return *this ? formatString(int(text), {detail}) : std::string{};
}

}  // namespace tarnex
