/*
 * Turns each finished conversion or descriptor check into report output and keeps the counts of
 * the run. conversion() and check() count the job, its status and its warnings before deciding
 * what to print, so quiet runs still count every job. unreadableFolder() counts an error instead
 * of a job. In JSON mode each record goes through printJson as one line on standard output, and
 * summary() closes the run with the counts the constructor seeded.
 */
#include "cli/JobReport.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "cli/JsonObject.h"
#include "cli/StandardOutput.h"
#include "core/text/PrintableText.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex::cli {
namespace {

// The keys of --json; they stay as they are, whatever the texts and the language.
const char* statusKey(JobStatus status) {
    // Any status other than the three named here is reported as "invalid".
    switch (status) {
        case JobStatus::kDone:
            return "done";
        case JobStatus::kCannotOpen:
            return "cannot-open";
        case JobStatus::kCannotWrite:
            return "cannot-write";
        default:
            return "invalid";
    }
}

// kCannotOpen falls through to the return after the switch, which also catches a value outside the
// enumeration.
const char* verdictKey(DescriptorCheck::Verdict verdict) {
    switch (verdict) {
        case DescriptorCheck::Verdict::kConsistent:
            return "consistent";
        case DescriptorCheck::Verdict::kMissing:
            return "missing";
        case DescriptorCheck::Verdict::kInconsistent:
            return "inconsistent";
        case DescriptorCheck::Verdict::kCannotOpen:
            break;
    }
    return "cannot-open";
}

// Gives string-table ids for loadString, not texts, with the same fall-through to kCheckCannotOpen
// as verdictKey.
int verdictText(DescriptorCheck::Verdict verdict) {
    switch (verdict) {
        case DescriptorCheck::Verdict::kConsistent:
            return kCheckConsistent;
        case DescriptorCheck::Verdict::kMissing:
            return kCheckMissing;
        case DescriptorCheck::Verdict::kInconsistent:
            return kCheckInconsistent;
        case DescriptorCheck::Verdict::kCannotOpen:
            break;
    }
    return kCheckCannotOpen;
}

// Filled by positional braces in conversion() and check(), so the order of the members is part of
// those calls. printJson reads warnings without a null test, so every caller must set it.
struct JsonFields {
    const char* type;
    std::string path, status, statusText, reason, descriptor;  // descriptor: empty when none
    const std::vector<Warning>* warnings = nullptr;
    const std::vector<std::string>* findings = nullptr;
    std::string signer;                           // a signed conversion's signer
    const SignerReport* checkedSigner = nullptr;  // a checked signature's signer
};

void addSigner(JsonObject& object, const SignerReport& signer) {
    object.text("signer", signer.subject)
        .text("notBefore", signer.notBefore)
        .text("notAfter", signer.notAfter)
        .boolean("signatureMatches", signer.signatureMatches)
        .boolean("chainHolds", signer.chainHolds)
        .boolean("trusted", signer.trusted)
        .boolean("verified", signer.verified());
}

// Each warning as {"code": its kind, the same in every language, "text": what people read}.
std::vector<JsonObject> warningObjects(const std::vector<Warning>& warnings) {
    std::vector<JsonObject> objects;
    for (const Warning& warning : warnings) {
        objects.push_back(JsonObject().text("code", warning.code).bytes("text", warning.text));
    }
    return objects;
}

// Members come out in a fixed order: type, path, status, statusText, reason, warnings, descriptor,
// then the optional ones. Conversions pass signer and checks pass checkedSigner, so a record
// carries the "signer" key at most once.
void printJson(const JsonFields& fields) {
    JsonObject object;
    object.text("type", fields.type)
        .bytes("path", fields.path)
        .text("status", fields.status)
        .bytes("statusText", fields.statusText)
        .bytesOrNull("reason", fields.reason)
        .objectArray("warnings", warningObjects(*fields.warnings))
        .bytesOrNull("descriptor", fields.descriptor);
    if (fields.findings) {
        object.bytesArray("findings", *fields.findings);
    }
    if (!fields.signer.empty()) {
        object.bytes("signer", fields.signer);
    }
    if (fields.checkedSigner) {
        addSigner(object, *fields.checkedSigner);
    }
    writeDataLine(stdout, object.line());
}

// A check compares a descriptor only when there was one to read beside a readable archive.
bool descriptorCompared(DescriptorCheck::Verdict verdict) {
    // Any other verdict gives an empty path, which printJson writes as a null descriptor.
    return verdict == DescriptorCheck::Verdict::kConsistent ||
           verdict == DescriptorCheck::Verdict::kInconsistent;
}

}  // namespace

JobReport::JobReport(Mode mode, bool json, bool quiet, DescriptorOptions descriptors,
                     std::string signer)
    : m_mode(mode),
      m_descriptors(std::move(descriptors)),
      m_json(json),
      m_quiet(quiet),
      m_signer(std::move(signer)) {
    // Every key of the mode starts at 0, so the summary lists each one even when no job had it. A
    // convert run of two done jobs gives {"cannot-open":0,"cannot-write":0,"done":2,"invalid":0},
    // in the map's key order.
    const std::vector<const char*> keys =
        mode == Mode::kConvert
            ? std::vector<const char*>{"done", "invalid", "cannot-open", "cannot-write"}
            : std::vector<const char*>{"consistent", "missing", "inconsistent", "cannot-open"};
    for (const char* key : keys) {
        m_statuses[key] = 0;
    }
}

void JobReport::conversion(const RunItem& item, const Outcome& outcome) {
    const std::string& path = item.path;
    const std::string reason = outcome.reason.message();
    // Counted before anything is printed, so quiet runs and JSON runs count the same jobs and
    // warnings.
    ++m_jobs;
    ++m_statuses[statusKey(outcome.status)];
    m_warnings += int(outcome.warnings.size());
    // Quiet leaves out only done jobs; a job that did not end done is still shown.
    const bool shown = !m_quiet || outcome.status != JobStatus::kDone;
    if (m_json) {
        if (shown) {
            // The descriptor path and the run's signer belong only to done conversions. For any
            // other status both are empty, so the descriptor is null and the signer key is left
            // out.
            printJson(
                {"conversion", path, statusKey(outcome.status), loadString(outcome.status), reason,
                 outcome.status == JobStatus::kDone
                     ? descriptorPathFor(item.jobPath.name, item.jobPath.folder, m_descriptors)
                     : std::string(),
                 &outcome.warnings, nullptr,
                 outcome.status == JobStatus::kDone ? m_signer : std::string{}});
        }
        // In JSON mode, reasons and warnings appear only inside a shown record; nothing goes to
        // standard error.
        return;
    }
    const std::string printable = printableText(path);
    // With the descriptor itself on standard output, the status line is left out so that output
    // holds only the descriptor.
    if (shown && !m_descriptors.toStandardOutput) {
        writeLine(stdout, loadString(outcome.status) + "\t" + printable);
    }
    // Reasons and warnings go to standard error even in quiet runs and when the status line was
    // left out.
    if (!reason.empty()) {
        writeLine(stderr, formatString(kTextCliReason, {printable, printableText(reason)}));
    }
    for (const Warning& warning : outcome.warnings) {
        writeLine(stderr, formatString(kTextCliWarning, {printable, printableText(warning.text)}));
    }
}

void JobReport::check(const RunItem& item, const DescriptorCheck& check) {
    const std::string& path = item.path;
    const int verdict = verdictText(check.verdict);
    const std::string reason = check.reason.message();
    ++m_jobs;
    ++m_statuses[verdictKey(check.verdict)];
    m_warnings += int(check.warnings.size());
    m_findings += int(check.findings.size());
    // The counts above already include this job, so the summary still counts a consistent check
    // that a quiet run hides.
    if (m_quiet && check.verdict == DescriptorCheck::Verdict::kConsistent) {
        return;
    }
    if (m_json) {
        printJson({"check",
                   path,
                   verdictKey(check.verdict),
                   loadString(verdict),
                   reason,
                   descriptorCompared(check.verdict) ? check.descriptorPath : std::string(),
                   &check.warnings,
                   &check.findings,
                   {},
                   check.signer ? &*check.signer : nullptr});
        return;
    }
    const std::string printable = printableText(path);
    // A check prints its verdict, signer, findings and warnings on standard output, the last three
    // indented two spaces; only the reason goes to standard error.
    writeLine(stdout, loadString(verdict) + "\t" + printable);
    // Who signed comes first: information, neither a finding nor a warning.
    if (check.signer) {
        writeLine(stdout, "  " + printableText(formatString(
                                     kFindSigner, {check.signer->subject, check.signer->notBefore,
                                                   check.signer->notAfter})));
    }
    for (const std::string& finding : check.findings) {
        writeLine(stdout, "  " + printableText(finding));
    }
    for (const Warning& warning : check.warnings) {
        writeLine(stdout, "  " + formatString(kTextCheckWarning, {printableText(warning.text)}));
    }
    if (!reason.empty()) {
        writeLine(stderr, formatString(kTextCliReason, {printable, printableText(reason)}));
    }
}

// A folder is not a job: it raises only the error count, which the summary reports apart from the
// jobs.
void JobReport::unreadableFolder(const std::string& path, int error) {
    ++m_errors;
    if (m_json) {
        writeDataLine(stdout, JsonObject()
                                  .text("type", "error")
                                  .text("error", "unreadable-folder")
                                  .bytes("path", path)
                                  .bytes("reason", systemErrorText(error))
                                  .line());
        return;
    }
    writeLine(stderr, formatString(kTextCliUnreadableFolder,
                                   {printableText(path), systemErrorText(error)}));
}

void JobReport::summary(int exitStatus) const {
    if (!m_json) {
        return;
    }
    JsonObject statuses;
    for (const auto& [key, count] : m_statuses) {
        statuses.number(key, count);
    }
    JsonObject summary;
    summary.text("type", "summary")
        .text("mode", m_mode == Mode::kConvert ? "convert" : "check")
        .number("jobs", m_jobs)
        .object("statuses", statuses)
        .number("warnings", m_warnings);
    // Only checks add to the findings count, so convert summaries leave it out.
    if (m_mode == Mode::kCheck) {
        summary.number("findings", m_findings);
    }
    // The exit status comes from the caller; the report only records it.
    summary.number("errors", m_errors).number("exitStatus", exitStatus);
    writeDataLine(stdout, summary.line());
}

}  // namespace tarnex::cli
