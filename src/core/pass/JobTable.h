#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/pass/ConversionPass.h"

namespace tarnex {

// A job list held in memory, for tarnex-cli: rows of name, folder and status text number.
class JobTable : public JobRows {
public:
    struct Row {
        JobPath cells;
        JobStatus status = JobStatus::kReady;
        Reason reason;
        std::vector<std::string> warnings;
    };
    // Told each time a row has its outcome.
    using FinishedHandler = std::function<void(const Row&)>;

    explicit JobTable(FinishedHandler onFinished = {}) : m_onFinished(std::move(onFinished)) {}

    // Appends a row for the path, split as the job list splits it, with the status "ready".
    void AddJob(const std::string& path);
    const std::vector<Row>& Rows() const { return m_rows; }

    void StartPass() override {
        m_next = 0;
        m_current = -1;
    }
    std::optional<JobPath> BeginNextRow() override;
    void FinishRow(const Outcome& outcome) override;

private:
    std::vector<Row> m_rows;
    // Rows are only ever appended here, so the pass's place is two plain indices.
    std::size_t m_next = 0;
    int m_current = -1;
    FinishedHandler m_onFinished;
};

}  // namespace tarnex
