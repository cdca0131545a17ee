#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/Reason.h"
#include "core/text/Warning.h"

namespace tarnex {

// What a conversion asks of whoever signs its descriptors. The writer hands over the archive as
// it measured it, so that the signature covers exactly the bytes the size line states.
class DescriptorSigner {
public:
    virtual ~DescriptorSigner() = default;
    // The attribute lines, each ended by CR LF, that sign the first `size` bytes of the open
    // archive; nothing, with the reason in `why`, when it cannot be signed.
    virtual std::optional<std::string> signatureLines(int archiveFd, std::uint64_t size,
                                                      Reason& why) const = 0;
    // Whether the lines hold an attribute of this name: a manifest that holds one already
    // would leave two in the descriptor.
    virtual bool addsAttribute(std::string_view name) const = 0;
    // What every descriptor it signs is warned of (a signer's certificate outside its dates, a
    // short key); nothing for a sound signer. The descriptors are written all the same.
    virtual const std::vector<Warning>& warnings() const = 0;
};

}  // namespace tarnex
