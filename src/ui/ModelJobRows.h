#pragma once

#include <cstdint>

#include "core/pass/ConversionPass.h"
#include "ui/PassChannel.h"

namespace tarnex {

// The job list as the worker thread reaches it: rows come through the channel a batch at a time,
// and each row's begin and outcome go back through it. The worker never waits for the UI thread
// but when it has run out of rows.
class ModelJobRows : public JobRows {
public:
    explicit ModelJobRows(PassChannel& channel) : m_channel(channel) {}

    void startPass() override { m_channel.startPass(); }
    std::optional<JobPath> beginNextRow() override;
    void finishRow(const Outcome& outcome) override;

private:
    PassChannel& m_channel;
    std::uint64_t m_currentId = 0;
};

}  // namespace tarnex
