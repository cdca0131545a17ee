#include "cli/OrderedPass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/DescriptorLedger.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/pass/ConversionPass.h"

namespace tarnex::cli {
namespace {

// The rows in groups that write the same descriptor, each group in list order, the groups in
// the order of their first rows.
std::vector<std::vector<std::size_t>> GroupByDescriptor(const std::vector<JobTable::Row>& rows,
                                                        const std::string& descriptorFolder) {
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JobPath& cells = rows[i].cells;
        const auto [at, added] =
            groupOf.try_emplace(JoinPath(descriptorFolder.empty() ? cells.folder : descriptorFolder,
                                         DescriptorNameFor(cells.name)),
                                groups.size());
        if (added) {
            groups.emplace_back();
        }
        groups[at->second].push_back(i);
    }
    return groups;
}

class Outcomes {
public:
    explicit Outcomes(std::size_t count) : m_slots(count) {}

    void Put(std::size_t row, Outcome outcome) {
        {
            const std::lock_guard lock(m_mutex);
            m_slots[row] = std::move(outcome);
        }
        m_ready.notify_one();
    }

    // Waits for the row's outcome; `idle` first when it is not there within a moment, so that
    // lines are let out in batches while workers are busy, yet never held back long.
    Outcome Take(std::size_t row, const std::function<void()>& idle) {
        std::unique_lock lock(m_mutex);
        const auto there = [&] { return m_slots[row].has_value(); };
        if (!m_ready.wait_for(lock, std::chrono::milliseconds(50), there)) {
            lock.unlock();
            idle();
            lock.lock();
            m_ready.wait(lock, there);
        }
        Outcome outcome = std::move(*m_slots[row]);
        m_slots[row].reset();
        return outcome;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::optional<Outcome>> m_slots;
};

}  // namespace

void ConvertInOrder(JobTable& jobs, unsigned workers, const DescriptorOptions& options,
                    const std::function<void()>& idle) {
    const std::vector<JobTable::Row>& rows = jobs.Rows();
    const std::vector<std::vector<std::size_t>> groups = GroupByDescriptor(rows, options.folder);
    const std::atomic<bool> neverStop{false};
    Outcomes outcomes(rows.size());
    std::atomic<std::size_t> nextGroup{0};
    auto work = [&] {
        std::vector<char> manifestBuffer(kManifestBufferSize);
        // Each worker has its own hold on the extraction folder, for the archives that need it.
        ExtractionSite site(ExtractionFolder());
        // A group is one worker's, in list order: its ledger sees every archive that names the
        // group's descriptor.
        DescriptorLedger ledger;
        for (std::size_t g; (g = nextGroup.fetch_add(1)) < groups.size();) {
            for (const std::size_t row : groups[g]) {
                outcomes.Put(row, ConvertJob(rows[row].cells, manifestBuffer, neverStop, site,
                                             ledger, options, true));
            }
        }
    };
    std::vector<std::jthread> threads;
    const std::size_t count =
        std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(groups.size(), 1));
    for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back(work);
    }
    jobs.StartPass();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const Outcome outcome = outcomes.Take(row, idle);
        jobs.BeginNextRow();
        jobs.FinishRow(outcome);
    }
}

}  // namespace tarnex::cli
