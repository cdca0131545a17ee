/*
 * Handed rows wait in a deque and reports in a vector, both under one mutex; a condition variable
 * wakes the worker when rows or a stop arrive. The worker takes rows until takeRow gives nothing,
 * and the UI answers a wantsRows from takeUpdates with handRows.
 */
#include "ui/PassChannel.h"

#include <algorithm>
#include <utility>

namespace tarnex {

void PassChannel::startPass() {
    const std::lock_guard lock(m_mutex);
    m_rows.clear();
    m_listEnded = false;
}

std::optional<PassRow> PassChannel::takeRow() {
    std::unique_lock lock(m_mutex);
    // Rows are asked for only once the queue is dry and no end is pending.
    if (m_rows.empty() && !m_listEnded) {
        m_wantsRows = true;
        wakeUiLocked();
    }
    m_rowsArrived.wait(lock, [this] { return m_stopped || !m_rows.empty() || m_listEnded; });
    // A stop ends the pass even with rows still queued; the end marker is used once, so a later
    // call asks the UI again.
    if (m_stopped || m_rows.empty()) {
        m_listEnded = false;
        return std::nullopt;
    }
    PassRow row = std::move(m_rows.front());
    m_rows.pop_front();
    return row;
}

void PassChannel::reportBegun(std::uint64_t id) {
    const std::lock_guard lock(m_mutex);
    m_updates.push_back({id, JobStatus::kConverting, {}});
}

void PassChannel::reportFinished(std::uint64_t id, JobStatus status, std::string explanation) {
    const std::lock_guard lock(m_mutex);
    m_updates.push_back({id, status, std::move(explanation)});
}

void PassChannel::wakeUiLocked() {
    // m_uiWoken stays set until takeUpdates clears it, so at most one wake-up is pending.
    if (!m_uiWoken) {
        m_uiWoken = true;
        m_wakeUi();
    }
}

PassChannel::Updates PassChannel::takeUpdates() {
    const std::lock_guard lock(m_mutex);
    m_uiWoken = false;
    // The request for rows is taken and cleared, so the UI answers each one once.
    Updates updates{std::move(m_updates), std::exchange(m_wantsRows, false)};
    m_updates.clear();
    return updates;
}

void PassChannel::handRows(std::vector<PassRow> rows) {
    {
        const std::lock_guard lock(m_mutex);
        m_listEnded = rows.empty();
        for (PassRow& row : rows) {
            m_rows.push_back(std::move(row));
        }
    }
    m_rowsArrived.notify_all();
}

void PassChannel::dropRows(const std::vector<std::uint64_t>& sortedIds) {
    const std::lock_guard lock(m_mutex);
    // binary_search needs sortedIds in ascending order.
    std::erase_if(m_rows, [&](const PassRow& row) {
        return std::binary_search(sortedIds.begin(), sortedIds.end(), row.id);
    });
}

void PassChannel::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_rowsArrived.notify_all();
}

void PassChannel::reopen() {
    const std::lock_guard lock(m_mutex);
    m_stopped = false;
    m_rows.clear();
    m_listEnded = false;
}

}  // namespace tarnex
