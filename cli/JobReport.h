#pragma once

#include <string>

#include "DescriptorCheck.h"
#include "JobTable.h"

namespace tarnex::cli {

// How tarnex-cli tells of each job: the text line on standard output with reasons and warnings
// on standard error, or one JSON object a job on standard output.
class JobReport {
public:
    // `signer`: the subject of the certificate a run signs with, which its JSON records carry.
    explicit JobReport(bool json, std::string signer = {})
        : m_json(json), m_signer(std::move(signer)) {}

    void Conversion(const JobTable::Row& row) const;
    void Check(const std::string& path, const DescriptorCheck& check) const;

private:
    bool m_json;
    std::string m_signer;
};

}  // namespace tarnex::cli
