/*
 * Gives a reason's table text with its detail in the first %s, or empty when the text number is
 * zero.
 */
#include "Reason.h"

#include "StringTable.h"

namespace tarnex {

std::string Reason::Message() const {
    return text ? FormatString(text, {detail}) : std::string{};
}

}  // namespace tarnex
