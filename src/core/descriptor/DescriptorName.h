#pragma once

#include <string>

namespace tarnex {

// Which part of an archive's name its descriptor's name keeps.
enum class DescriptorStem {
    kFirstDot,   // the name up to its first "." ("my.game.full.jar" gives "my.jad")
    kWholeStem,  // the name less its last extension ("hello-1.0.2.jar" gives "hello-1.0.2.jad")
};

// The descriptor's name for an archive's name: the stem, then ".jad". Up to the first ".", a
// name without any "." has an empty stem; as the whole stem, such a name is the stem itself.
std::string descriptorNameFor(const std::string& archiveName,
                              DescriptorStem stem = DescriptorStem::kFirstDot);

}  // namespace tarnex
