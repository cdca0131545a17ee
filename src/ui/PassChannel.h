#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/pass/ConversionPass.h"

namespace tarnex {

// A row of the job list as the pass knows it: an id that no other row ever has, and its path.
struct PassRow {
    std::uint64_t id = 0;
    JobPath jobPath;
};

// What the worker reports to the UI: a row was begun (kConverting) or has its outcome, with the
// reason for a failure and the warnings for a success, as lines of text.
struct RowUpdate {
    std::uint64_t id = 0;
    JobStatus status = JobStatus::kConverting;
    std::string explanation;
};

// Where the conversion worker and the UI thread meet, without either waiting for the other once
// per row. The UI hands the worker rows a batch at a time; the worker reports each row's begin
// and outcome, which the UI takes at display rate, the updates of many rows at once. The worker
// wakes the UI only when it needs rows, and then only when no earlier wake-up is still pending.
// Every member is guarded by one mutex.
class PassChannel {
public:
    // `wakeUi` is called from the worker thread; it must make the UI thread call takeUpdates soon.
    explicit PassChannel(std::function<void()> wakeUi) : m_wakeUi(std::move(wakeUi)) {}

    // Worker side.
    void startPass();
    // The next row to convert, waiting for the UI to hand more when none is left; nothing at the
    // end of the list or once Stop was called.
    std::optional<PassRow> takeRow();
    // Updates for the UI's next takeUpdates; neither wakes the UI.
    void reportBegun(std::uint64_t id);
    void reportFinished(std::uint64_t id, JobStatus status, std::string explanation);

    // UI side.
    struct Updates {
        std::vector<RowUpdate> rows;
        bool wantsRows = false;
    };
    Updates takeUpdates();
    // More rows for the worker; an empty batch says the list has ended.
    void handRows(std::vector<PassRow> rows);
    // Rows deleted from the list are never converted, even when already handed over.
    void dropRows(const std::vector<std::uint64_t>& sortedIds);
    // Wakes a worker waiting for rows; it takes no more.
    void stop();
    // Open for the next pass after a stop, while no worker runs.
    void reopen();

private:
    void wakeUiLocked();

    std::function<void()> m_wakeUi;
    std::mutex m_mutex;
    std::condition_variable m_rowsArrived;
    std::deque<PassRow> m_rows;
    std::vector<RowUpdate> m_updates;
    bool m_wantsRows = false;
    bool m_listEnded = false;
    bool m_stopped = false;
    bool m_uiWoken = false;
};

}  // namespace tarnex
