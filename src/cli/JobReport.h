#pragma once

#include <map>
#include <string>

#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/Outcome.h"
#include "core/files/Paths.h"

namespace tarnex::cli {

// How tarnex-cli reports each job: the text line on standard output with reasons and warnings
// on standard error, or one JSON record a job on standard output and a closing summary. Quiet,
// it leaves out the lines of the jobs that went well.
class JobReport {
public:
    enum class Mode { kConvert, kCheck };

    // `descriptorFolder`: where descriptors go instead of beside their archives (empty: beside).
    // `signer`: the subject of the certificate a run signs with, which its JSON records carry.
    JobReport(Mode mode, bool json, bool quiet, std::string descriptorFolder = {},
              std::string signer = {});

    void conversion(const JobPath& jobPath, const Outcome& outcome);
    void check(const std::string& path, const DescriptorCheck& check);
    // A folder that could not be searched for archives; `error` is its errno.
    void unreadableFolder(const std::string& path, int error);
    // With JSON, the closing record: the counts of the run and its exit status.
    void summary(int exitStatus) const;

    // Warnings of converted archives or of checks reported so far. A check's findings are not
    // counted here: each one already makes its descriptor inconsistent.
    int warnings() const { return m_warnings; }

private:
    std::string descriptorPath(const JobPath& jobPath) const;

    Mode m_mode;
    std::string m_descriptorFolder;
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
