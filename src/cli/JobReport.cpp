#include "cli/JobReport.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "cli/JsonText.h"
#include "cli/StandardOutput.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"

namespace tarnex::cli {
namespace {

// The keys of --json; they stay as they are, whatever the texts and the language.
const char* StatusKey(JobStatus status) {
    switch (status) {
        case JobStatus::kDone:
            return "done";
        case JobStatus::kCannotOpen:
            return "cannot-open";
        default:
            return "invalid";
    }
}

const char* VerdictKey(DescriptorCheck::Verdict verdict) {
    switch (verdict) {
        case DescriptorCheck::Verdict::Consistent:
            return "consistent";
        case DescriptorCheck::Verdict::Missing:
            return "missing";
        case DescriptorCheck::Verdict::Inconsistent:
            return "inconsistent";
        case DescriptorCheck::Verdict::CannotOpen:
            break;
    }
    return "cannot-open";
}

int VerdictText(DescriptorCheck::Verdict verdict) {
    switch (verdict) {
        case DescriptorCheck::Verdict::Consistent:
            return kCheckConsistent;
        case DescriptorCheck::Verdict::Missing:
            return kCheckMissing;
        case DescriptorCheck::Verdict::Inconsistent:
            return kCheckInconsistent;
        case DescriptorCheck::Verdict::CannotOpen:
            break;
    }
    return kCheckCannotOpen;
}

std::string JsonArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& item : items) {
        out += (out.size() > 1 ? "," : "") + JsonBytes(item);
    }
    return out + "]";
}

std::string JsonOrNull(const std::string& text) {
    return text.empty() ? std::string("null") : JsonBytes(text);
}

struct JsonFields {
    const char* type;
    std::string path, status, statusText, reason, descriptor;  // descriptor: empty when none
    std::vector<std::string> warnings;
    const std::vector<std::string>* findings = nullptr;
    std::string signer;                           // a signed conversion's signer
    const SignerReport* checkedSigner = nullptr;  // a checked signature's signer
};

const char* JsonBool(bool value) {
    return value ? "true" : "false";
}

std::string SignerJson(const SignerReport& signer) {
    return ",\"signer\":" + JsonString(signer.subject) +
           ",\"notBefore\":" + JsonString(signer.notBefore) +
           ",\"notAfter\":" + JsonString(signer.notAfter) +
           ",\"signatureMatches\":" + JsonBool(signer.signatureMatches) +
           ",\"chainHolds\":" + JsonBool(signer.chainHolds) +
           ",\"trusted\":" + JsonBool(signer.trusted) +
           ",\"verified\":" + JsonBool(signer.Verified());
}

void PrintJson(const JsonFields& fields) {
    std::string object =
        std::string("{\"type\":\"") + fields.type + "\",\"path\":" + JsonBytes(fields.path) +
        ",\"status\":" + JsonString(fields.status) +
        ",\"statusText\":" + JsonBytes(fields.statusText) +
        ",\"reason\":" + JsonOrNull(fields.reason) + ",\"warnings\":" + JsonArray(fields.warnings) +
        ",\"descriptor\":" + JsonOrNull(fields.descriptor);
    if (fields.findings) {
        object += ",\"findings\":" + JsonArray(*fields.findings);
    }
    if (!fields.signer.empty()) {
        object += ",\"signer\":" + JsonBytes(fields.signer);
    }
    if (fields.checkedSigner) {
        object += SignerJson(*fields.checkedSigner);
    }
    WriteLine(stdout, object + "}");
}

// A check compares a descriptor only when there was one to read beside a readable archive.
bool DescriptorCompared(DescriptorCheck::Verdict verdict) {
    return verdict == DescriptorCheck::Verdict::Consistent ||
           verdict == DescriptorCheck::Verdict::Inconsistent;
}

}  // namespace

JobReport::JobReport(Mode mode, bool json, bool quiet, std::string descriptorFolder,
                     std::string signer)
    : m_mode(mode),
      m_descriptorFolder(std::move(descriptorFolder)),
      m_json(json),
      m_quiet(quiet),
      m_signer(std::move(signer)) {
    const std::vector<const char*> keys =
        mode == Mode::Convert
            ? std::vector<const char*>{"done", "invalid", "cannot-open"}
            : std::vector<const char*>{"consistent", "missing", "inconsistent", "cannot-open"};
    for (const char* key : keys) {
        m_statuses[key] = 0;
    }
}

std::string JobReport::DescriptorPath(const JobPath& cells) const {
    return JoinPath(m_descriptorFolder.empty() ? cells.folder : m_descriptorFolder,
                    DescriptorNameFor(cells.name));
}

void JobReport::Conversion(const JobPath& cells, const Outcome& outcome) {
    const std::string path = JoinPath(cells.folder, cells.name);
    const std::string reason = outcome.reason.Message();
    ++m_jobs;
    ++m_statuses[StatusKey(outcome.status)];
    m_warnings += int(outcome.warnings.size());
    const bool shown = !m_quiet || outcome.status != JobStatus::kDone;
    if (m_json) {
        if (shown) {
            PrintJson({"conversion", path, StatusKey(outcome.status), LoadString(outcome.status),
                       reason,
                       outcome.status == JobStatus::kDone ? DescriptorPath(cells) : std::string(),
                       outcome.warnings, nullptr,
                       outcome.status == JobStatus::kDone ? m_signer : std::string{}});
        }
        return;
    }
    const std::string printable = PrintablePath(path);
    if (shown) {
        WriteLine(stdout, LoadString(outcome.status) + "\t" + printable);
    }
    if (!reason.empty()) {
        WriteLine(stderr, FormatString(kTextCliReason, {printable, PrintablePath(reason)}));
    }
    for (const std::string& warning : outcome.warnings) {
        WriteLine(stderr, FormatString(kTextCliWarning, {printable, PrintablePath(warning)}));
    }
}

void JobReport::Check(const std::string& path, const DescriptorCheck& check) {
    const int verdict = VerdictText(check.verdict);
    const std::string reason = check.reason.Message();
    ++m_jobs;
    ++m_statuses[VerdictKey(check.verdict)];
    m_warnings += int(check.warnings.size());
    m_findings += int(check.findings.size());
    if (m_quiet && check.verdict == DescriptorCheck::Verdict::Consistent) {
        return;
    }
    if (m_json) {
        PrintJson({"check",
                   path,
                   VerdictKey(check.verdict),
                   LoadString(verdict),
                   reason,
                   DescriptorCompared(check.verdict) ? check.descriptorPath : std::string(),
                   check.warnings,
                   &check.findings,
                   {},
                   check.signer ? &*check.signer : nullptr});
        return;
    }
    const std::string printable = PrintablePath(path);
    WriteLine(stdout, LoadString(verdict) + "\t" + printable);
    // Who signed is told first: information, neither a finding nor a warning.
    if (check.signer) {
        WriteLine(stdout, "  " + PrintablePath(FormatString(
                                     kFindSigner, {check.signer->subject, check.signer->notBefore,
                                                   check.signer->notAfter})));
    }
    for (const auto* lines : {&check.findings, &check.warnings}) {
        for (const std::string& line : *lines) {
            WriteLine(stdout, "  " + PrintablePath(line));
        }
    }
    if (!reason.empty()) {
        WriteLine(stderr, FormatString(kTextCliReason, {printable, PrintablePath(reason)}));
    }
}

void JobReport::UnreadableFolder(const std::string& path, int error) {
    ++m_errors;
    if (m_json) {
        WriteLine(stdout, "{\"type\":\"error\",\"error\":\"unreadable-folder\",\"path\":" +
                              JsonBytes(path) + ",\"reason\":" + JsonBytes(std::strerror(error)) +
                              "}");
        return;
    }
    WriteLine(stderr,
              FormatString(kTextCliUnreadableFolder, {PrintablePath(path), std::strerror(error)}));
}

void JobReport::Summary(int exitStatus) const {
    if (!m_json) {
        return;
    }
    std::string statuses;
    for (const auto& [key, count] : m_statuses) {
        statuses += (statuses.empty() ? "\"" : ",\"") + key + "\":" + std::to_string(count);
    }
    WriteLine(stdout, std::string("{\"type\":\"summary\",\"mode\":\"") +
                          (m_mode == Mode::Convert ? "convert" : "check") +
                          "\",\"jobs\":" + std::to_string(m_jobs) + ",\"statuses\":{" + statuses +
                          "},\"warnings\":" + std::to_string(m_warnings) +
                          (m_mode == Mode::Check ? ",\"findings\":" + std::to_string(m_findings)
                                                 : std::string{}) +
                          ",\"errors\":" + std::to_string(m_errors) +
                          ",\"exitStatus\":" + std::to_string(exitStatus) + "}");
}

}  // namespace tarnex::cli
