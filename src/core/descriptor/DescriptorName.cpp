/*
 * Builds a descriptor's name by cutting the archive's name at a dot and appending ".jad".
 */
#include "core/descriptor/DescriptorName.h"

namespace tarnex {

std::string descriptorNameFor(const std::string& archiveName, DescriptorStem stem) {
    if (stem == DescriptorStem::kWholeStem) {
        // Without any dot, npos keeps the whole name.
        return archiveName.substr(0, archiveName.rfind('.')) + ".jad";
    }
    const auto dot = archiveName.find('.');
    return (dot == std::string::npos ? std::string{} : archiveName.substr(0, dot)) + ".jad";
}

}  // namespace tarnex
