#include "cli/OrderedPass.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/DescriptorLedger.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FixedPaths.h"
#include "core/pass/ConversionPass.h"

namespace tarnex::cli {
namespace {

// Items found but not yet told: enough that the workers never wait for the teller, few enough
// that a run over a million archives holds a few hundred kilobytes of them.
constexpr std::size_t kWindow = 1024;

// Where the source, the workers and the teller meet. Items enter in order at the back of the
// window and leave from its front once told; each archive also waits in the queue of the
// worker its descriptor path belongs to. One mutex guards it all: it is taken a few times per
// archive, which costs nothing beside a conversion.
class ItemWindow {
public:
    explicit ItemWindow(unsigned workers) : m_queues(workers), m_workAdded(workers) {}

    // Source side: waits while the window is full.
    void Add(RunItem item, const DescriptorOptions& options) {
        std::unique_lock lock(m_mutex);
        m_spaceFreed.wait(lock, [&] { return m_slots.size() < kWindow; });
        const std::uint64_t sequence = m_firstSequence + m_slots.size();
        const bool archive = item.IsArchive();
        std::size_t worker = 0;
        if (archive) {
            const JobPath& cells = item.cells;
            const std::string descriptor =
                JoinPath(options.folder.empty() ? cells.folder : options.folder,
                         DescriptorNameFor(cells.name));
            worker = std::hash<std::string>{}(descriptor) % m_queues.size();
            m_queues[worker].push_back(sequence);
        }
        m_slots.push_back({std::move(item), std::nullopt});
        lock.unlock();
        (archive ? m_workAdded[worker] : m_told).notify_one();
    }
    void End() {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        for (std::condition_variable& added : m_workAdded) {
            added.notify_one();
        }
        m_told.notify_one();
    }

    // Worker side: the next archive of this worker, or nothing once the source has ended and
    // the queue is empty.
    std::optional<std::pair<std::uint64_t, JobPath>> TakeWork(std::size_t worker) {
        std::unique_lock lock(m_mutex);
        std::deque<std::uint64_t>& queue = m_queues[worker];
        m_workAdded[worker].wait(lock, [&] { return !queue.empty() || m_ended; });
        if (queue.empty()) {
            return std::nullopt;
        }
        const std::uint64_t sequence = queue.front();
        queue.pop_front();
        return std::pair{sequence, SlotOf(sequence).item.cells};
    }
    void PutOutcome(std::uint64_t sequence, Outcome outcome) {
        bool first = false;
        {
            const std::lock_guard lock(m_mutex);
            SlotOf(sequence).outcome = std::move(outcome);
            first = sequence == m_firstSequence;
        }
        if (first) {
            m_told.notify_one();
        }
    }

    // Teller side: tells the items at the front whose turn has come, in order, and gives false
    // once all are told. `idle` goes first when nothing is ready within a moment, so that lines
    // are let out in batches while workers are busy, yet never held back long.
    bool TellReady(const ItemHandler& finished, const std::function<void()>& idle) {
        std::unique_lock lock(m_mutex);
        const auto ready = [&] { return FrontReady() || (m_ended && m_slots.empty()); };
        if (!m_told.wait_for(lock, std::chrono::milliseconds(50), ready)) {
            lock.unlock();
            idle();
            lock.lock();
            m_told.wait(lock, ready);
        }
        while (FrontReady()) {
            Slot slot = std::move(m_slots.front());
            m_slots.pop_front();
            ++m_firstSequence;
            lock.unlock();
            m_spaceFreed.notify_one();
            finished(slot.item, slot.outcome ? &*slot.outcome : nullptr);
            lock.lock();
        }
        return !(m_ended && m_slots.empty());
    }

private:
    struct Slot {
        RunItem item;
        std::optional<Outcome> outcome;
    };
    Slot& SlotOf(std::uint64_t sequence) {
        return m_slots[std::size_t(sequence - m_firstSequence)];
    }
    bool FrontReady() const {
        return !m_slots.empty() && (!m_slots.front().item.IsArchive() || m_slots.front().outcome);
    }

    std::mutex m_mutex;
    std::condition_variable m_spaceFreed;
    std::condition_variable m_told;
    std::deque<Slot> m_slots;  // the window, in order; the front is the next to tell
    std::uint64_t m_firstSequence = 0;
    std::vector<std::deque<std::uint64_t>> m_queues;  // per worker, the archives it converts
    std::vector<std::condition_variable> m_workAdded;
    bool m_ended = false;
};

void Work(ItemWindow& window, std::size_t worker, const DescriptorOptions& options) {
    const std::atomic<bool> neverStop{false};
    std::vector<char> manifestBuffer;
    // Each worker has its own hold on the extraction folder, for the archives that need it.
    ExtractionSite site(ExtractionFolder());
    // All archives naming one descriptor path come to one worker, in list order: its ledger
    // sees every one of them.
    DescriptorLedger ledger;
    while (auto work = window.TakeWork(worker)) {
        if (manifestBuffer.empty()) {
            manifestBuffer.resize(kManifestBufferSize);  // a worker given nothing needs none
        }
        window.PutOutcome(work->first, ConvertJob(work->second, manifestBuffer, neverStop, site,
                                                  ledger, options, true));
    }
}

// One worker: each archive is converted and told as the source finds it, on the calling thread,
// with no hand-off at all. Buffered lines are let out every so often, as the workers' teller
// lets them out when it would wait.
void ConvertOneByOne(const ItemSource& source, const DescriptorOptions& options,
                     const ItemHandler& finished, const std::function<void()>& idle) {
    const std::atomic<bool> neverStop{false};
    std::vector<char> manifestBuffer(kManifestBufferSize);
    ExtractionSite site(ExtractionFolder());
    DescriptorLedger ledger;
    constexpr auto kIdleEvery = std::chrono::milliseconds(50);
    auto lastIdle = std::chrono::steady_clock::now();
    source([&](RunItem item) {
        if (!item.IsArchive()) {
            finished(item, nullptr);
        } else {
            const Outcome outcome =
                ConvertJob(item.cells, manifestBuffer, neverStop, site, ledger, options, true);
            finished(item, &outcome);
        }
        if (const auto now = std::chrono::steady_clock::now(); now - lastIdle >= kIdleEvery) {
            lastIdle = now;
            idle();
        }
    });
}

}  // namespace

void ConvertInOrder(const ItemSource& source, unsigned workers, const DescriptorOptions& options,
                    const ItemHandler& finished, const std::function<void()>& idle) {
    if (workers <= 1) {
        ConvertOneByOne(source, options, finished, idle);
        return;
    }
    ItemWindow window(workers);
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < workers; ++i) {
        threads.emplace_back([&window, i, &options] { Work(window, i, options); });
    }
    std::jthread finder([&] {
        source([&](RunItem item) { window.Add(std::move(item), options); });
        window.End();
    });
    while (window.TellReady(finished, idle)) {
    }
}

}  // namespace tarnex::cli
