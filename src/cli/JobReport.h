#pragma once

#include <map>
#include <string>

#include "cli/RunItems.h"
#include "core/descriptor/ArchiveConversion.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/Outcome.h"

namespace tarnex::cli {

// How tarnex-cli reports each job: the text line on standard output with reasons and warnings
// on standard error, or one JSON record a job on standard output and a closing summary. Quiet,
// it leaves out the lines of the jobs that went well. Each archive is named as the user gave it
// (see RunItem::path). When the descriptor itself goes to standard output, the lines are left
// out and only reasons and warnings are told.
class JobReport {
public:
    enum class Mode { kConvert, kCheck };

    // `descriptors`: where the conversions put descriptors, which the JSON records name.
    // `signer`: the subject of the certificate a run signs with, which its JSON records carry.
    JobReport(Mode mode, bool json, bool quiet, DescriptorOptions descriptors = {},
              std::string signer = {});

    void conversion(const RunItem& item, const Outcome& outcome);
    void check(const RunItem& item, const DescriptorCheck& check);
    // A folder that could not be searched for archives; `error` is its errno.
    void unreadableFolder(const std::string& path, int error);
    // With JSON, the closing record: the counts of the run and its exit status.
    void summary(int exitStatus) const;

    // Warnings of converted archives or of checks reported so far. A check's findings are not
    // counted here: each one already makes its descriptor inconsistent.
    int warnings() const { return m_warnings; }

private:
    Mode m_mode;
    DescriptorOptions m_descriptors;
    bool m_json;
    bool m_quiet;
    std::map<std::string, int> m_statuses;  // jobs by status key; every key of the mode
    int m_jobs = 0;
    int m_warnings = 0;
    int m_findings = 0;
    int m_errors = 0;
    std::string m_signer;
};

}  // namespace tarnex::cli
