/*
 * Prints each finished conversion or descriptor check in one of two forms. As text, it writes the
 * status text, a tab and the printable path on standard output, with reasons and warnings on
 * standard error. As JSON, it writes one object per job on standard output. Both methods fill a
 * JsonFields and share PrintJson; conversions carry warnings without findings, and checks carry
 * findings with an empty warnings array.
 */
#include "JobReport.h"

#include <cstdio>
#include <vector>

#include "JsonText.h"
#include "Paths.h"
#include "StringTable.h"

namespace tarnex::cli {
namespace {

// The keys of --json; they stay as they are, whatever the texts.
const char* StatusKey(int statusText) {
    // Only kTextDone and kTextCannotOpen have keys of their own; every other text number is
    // reported as "invalid".
    switch (statusText) {
        case kTextDone:
            return "done";
        case kTextCannotOpen:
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
            // CannotOpen falls out to the return below, as does any value outside the four
            // enumerators.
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
        // The comma goes in only once something follows the opening bracket, so {"a","b"} gives
        // ["a","b"] and an empty vector gives [].
        out += (out.size() > 1 ? "," : "") + JsonString(item);
    }
    return out + "]";
}

void PrintLine(const std::string& line, FILE* stream) {
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
}

struct JsonFields {
    std::string path, status, statusText, reason, descriptor;
    std::vector<std::string> warnings;
    // When null the findings key is left out; Check points it at its own DescriptorCheck, which
    // outlives the PrintJson call.
    const std::vector<std::string>* findings = nullptr;
};

void PrintJson(const JsonFields& fields) {
    // An empty reason is written as null rather than as an empty string, and the keys always come
    // in this order.
    std::string object =
        "{\"path\":" + JsonString(fields.path) + ",\"status\":" + JsonString(fields.status) +
        ",\"statusText\":" + JsonString(fields.statusText) +
        ",\"reason\":" + (fields.reason.empty() ? std::string("null") : JsonString(fields.reason)) +
        ",\"warnings\":" + JsonArray(fields.warnings) +
        ",\"descriptor\":" + JsonString(fields.descriptor);
    if (fields.findings) {
        object += ",\"findings\":" + JsonArray(*fields.findings);
    }
    PrintLine(object + "}", stdout);
}

}  // namespace

void JobReport::Conversion(const JobTable::Row& row) const {
    const std::string path = JoinPath(row.cells.folder, row.cells.name);
    const std::string reason = row.reason.Message();
    if (m_json) {
        // The JSON path is the joined path without PrintablePath, and the descriptor is named from
        // the archive's name in the same folder.
        PrintJson({path, StatusKey(row.statusText), LoadString(row.statusText), reason,
                   JoinPath(row.cells.folder, DescriptorNameFor(row.cells.name)), row.warnings});
        return;
    }
    // Text output shows the printable form of the path, which also begins each reason and warning
    // line on standard error.
    const std::string shown = PrintablePath(path);
    PrintLine(LoadString(row.statusText) + "\t" + shown, stdout);
    if (!reason.empty()) {
        PrintLine(FormatString(kTextCliReason, {shown, reason}), stderr);
    }
    for (const std::string& warning : row.warnings) {
        PrintLine(FormatString(kTextCliWarning, {shown, warning}), stderr);
    }
}

void JobReport::Check(const std::string& path, const DescriptorCheck& check) const {
    const int verdict = VerdictText(check.verdict);
    const std::string reason = check.reason.Message();
    if (m_json) {
        PrintJson({path,
                   VerdictKey(check.verdict),
                   LoadString(verdict),
                   reason,
                   check.descriptorPath,
                   {},
                   &check.findings});
        return;
    }
    const std::string shown = PrintablePath(path);
    PrintLine(LoadString(verdict) + "\t" + shown, stdout);
    for (const std::string& finding : check.findings) {
        // Findings follow their verdict line on standard output, indented by two spaces, while the
        // reason goes to standard error.
        PrintLine("  " + finding, stdout);
    }
    if (!reason.empty()) {
        PrintLine(FormatString(kTextCliReason, {shown, reason}), stderr);
    }
}

}  // namespace tarnex::cli
