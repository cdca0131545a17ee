#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/descriptor/ArchiveConversion.h"
#include "core/descriptor/SignatureCheck.h"
#include "core/text/Reason.h"
#include "core/text/Warning.h"

namespace tarnex {

// Whether the descriptor that conversion would write beside an archive (stem.jad) still matches
// it. Nothing is written anywhere, not even to the extraction folder.
struct DescriptorCheck {
    enum class Verdict { kConsistent, kMissing, kInconsistent, kCannotOpen };
    Verdict verdict = Verdict::kConsistent;
    std::string descriptorPath;
    Reason reason;                       // with kCannotOpen: why the archive could not be read
    std::vector<std::string> findings;   // what does not match: each one makes it inconsistent
    std::vector<Warning> warnings;       // what is doubtful but leaves the verdict as it is
    std::optional<SignerReport> signer;  // for a signed descriptor
};

// Checks the signature a descriptor carries against the first `size` bytes of the open archive
// (see SigningService::checkSignature). It is asked only of descriptors that carry signature
// attributes, so that a check that meets none never loads the code that checks signatures.
using SignatureVerifier = std::function<SignatureCheck(const ParsedManifest& descriptor,
                                                       int archiveFd, std::uint64_t size)>;

// The descriptor is looked for where conversion with the same `options` would write it (their
// folder, stem and file; see descriptorPathFor). A signed descriptor's signature is checked by
// `verifier`; without one, the signature attributes are left alone.
DescriptorCheck checkDescriptor(const std::string& name, const std::string& folder,
                                const DescriptorOptions& options = {},
                                const SignatureVerifier& verifier = {});

// The last "/"-separated segment of a URL, percent-decoded (a query or fragment cut off first).
std::string lastUrlSegment(std::string_view url);

// Whether a descriptor's MIDlet-Jar-URL leads to the archive `name`: the name as the conversion
// writes it, or a URL whose last segment decodes to it.
bool urlNamesArchive(std::string_view url, std::string_view name);

// What a descriptor's MIDlet-Jar-Size (`stated`, null when it has none) gets wrong for an
// archive of `archiveSize` bytes; empty when nothing: a phone refuses an archive of another size.
std::string jarSizeFinding(const std::string* stated, std::uint64_t archiveSize);

}  // namespace tarnex
