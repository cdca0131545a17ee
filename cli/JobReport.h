#pragma once

#include <string>

#include "DescriptorCheck.h"
#include "JobTable.h"

namespace tarnex::cli {

// How tarnex-cli tells of each job: the text line on standard output with reasons and warnings
// on standard error, or one JSON object a job on standard output.
class JobReport {
public:
    explicit JobReport(bool json) : m_json(json) {}

    void Conversion(const JobTable::Row& row) const;
    void Check(const std::string& path, const DescriptorCheck& check) const;

private:
    bool m_json;
};

}  // namespace tarnex::cli
