/*
 * Turns a reason into its shown text by filling the catalogue text's placeholders with its
 * details.
 */
#include "core/text/Reason.h"

#include <string_view>

#include "core/text/StringTable.h"

namespace tarnex {

std::string Reason::message() const {
    if (!*this) {
        return {};
    }
    const std::vector<std::string_view> values(details.begin(), details.end());
    return formatString(int(text), values);
}

}  // namespace tarnex
