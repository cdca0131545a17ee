/*
 * Pairs each catalogue text with the stable code that scripts read, and builds Warning values from
 * a text number and its values. makeWarning gets the code by a linear scan of kCodes and the words
 * from formatString. A text missing from the table fails an assertion when assertions are on, and
 * gets the code "other" when they are off.
 */
#include "core/text/Warning.h"

#include <cassert>

#include "core/text/StringTable.h"

namespace tarnex {
namespace {

// One row of the code table: a catalogue text number and the code it is reported under.
struct WarningCode {
    int text;
    const char* code;
};

// Each warning's code. Codes are part of the JSON that scripts read: a code, once given, stays;
// texts that say the same thing of a conversion and of a check share one.
constexpr WarningCode kCodes[] = {
    {kWarnMissing, "missing-attribute"},
    {kFindManifestLacks, "missing-attribute"},
    {kWarnNoMidlet1, "no-midlet-1"},
    {kWarnMidletGap, "midlet-gap"},
    {kWarnBadVersion, "bad-version"},
    {kWarnOwnJarAttribute, "manifest-jar-attribute"},
    {kWarnContinuation, "continuation-lines"},
    {kWarnBom, "byte-order-mark"},
    {kWarnNotUtf8, "not-utf-8"},
    {kWarnDuplicate, "duplicate-attribute"},
    {kWarnIconMissing, "icon-missing"},
    {kWarnClassMissing, "class-missing"},
    {kWarnSeveralManifests, "several-manifests"},
    {kWarnNulBytes, "nul-bytes"},
    {kWarnSignatureDropped, "signature-dropped"},
    {kWarnAttributeInManifest, "attribute-in-manifest"},
    {kWarnSignerExpired, "signer-expired"},
    {kFindSignerExpired, "signer-expired"},
    {kWarnSignerNotYetValid, "signer-not-yet-valid"},
    {kFindSignerNotYetValid, "signer-not-yet-valid"},
    {kWarnShortKey, "short-key"},
    {kFindShortKey, "short-key"},
    {kWarnBrokenDigest, "broken-digest"},
    {kFindBrokenDigest, "broken-digest"},
    {kWarnIssuerNotCa, "issuer-not-ca"},
    {kFindSignerUntrusted, "signer-untrusted"},
    {kFindSignerNotAccepted, "signer-not-accepted"},
    {kFindMidp1Differs, "midp1-value-differs"},
    {kFindMidp1Missing, "midp1-value-missing"},
};

// The table is scanned in order and the first row whose text matches gives the code.
const char* codeOf(int text) {
    for (const WarningCode& known : kCodes) {
        if (known.text == text) {
            return known.code;
        }
    }
    // Reached only for a text absent from kCodes; with assertions off, the warning still gets a
    // code.
    assert(false && "a warning text without a code");
    return "other";
}

}  // namespace

Warning makeWarning(int text, std::initializer_list<std::string_view> values) {
    return {codeOf(text), formatString(text, values)};
}

}  // namespace tarnex
