#include "cli/OrderedPass.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/descriptor/DescriptorLedger.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FixedPaths.h"
#include "core/files/Paths.h"
#include "core/pass/ConversionPass.h"
#include "core/text/AsciiCase.h"

namespace tarnex::cli {
namespace {

// Items found but not yet reported: enough that the workers never wait for the reporter, few enough
// that a run over a million archives holds a few hundred kilobytes of them. A full window lets
// the source go on once half of it is reported, not after every item.
constexpr std::size_t kWindow = 1024;
constexpr std::size_t kResumeAt = kWindow / 2;
// The workers do not wake the reporter for every archive, which would cost a switch of threads
// an archive on cores the workers keep busy: only once this many items in a row are ready to
// be reported, or the source has ended.
constexpr std::uint64_t kTellBatch = 64;
// How long ready items and lines may wait while fewer than a batch are ready.
constexpr auto kTellAfter = std::chrono::milliseconds(50);

// Which worker converts an archive: the one its descriptor's file belongs to. A run's ledger
// refuses a later archive that would overwrite a descriptor written for another, but each worker
// keeps its own ledger, so every spelling of one descriptor must reach one worker: a folder named
// through a link as well as by its own path, and a name in other case on a file system that
// ignores case. The key is therefore the folder's real path and the name in ASCII lower case.
// The search hands over the archives of one folder together, so the last folder resolved is
// kept.
class WorkerChooser {
public:
    WorkerChooser(std::size_t workers, const DescriptorOptions& options)
        : m_workers(workers), m_options(options) {}

    std::size_t workerOf(const JobPath& jobPath) {
        const std::string descriptor = descriptorPathFor(jobPath.name, jobPath.folder, m_options);
        const auto slash = descriptor.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : descriptor.substr(0, slash);
        if (!m_realFolder || folder != m_folder) {
            m_folder = folder;
            char* real = ::realpath(folder.c_str(), nullptr);
            m_realFolder = real ? real : folder;
            std::free(real);
        }
        std::string key = *m_realFolder + '/' + std::string(lastComponent(descriptor));
        for (char& c : key) {
            c = asciiLower(c);
        }
        return std::hash<std::string>{}(key) % m_workers;
    }

private:
    std::size_t m_workers;
    const DescriptorOptions& m_options;
    std::string m_folder;
    std::optional<std::string> m_realFolder;  // of m_folder, once resolved
};

// Where the source, the workers and the reporter meet. Items enter in order at the back of the
// window and leave from its front once reported; each archive also waits in the queue of the
// worker its descriptor path belongs to. One mutex guards it all: it is taken a few times per
// archive, which costs nothing beside a conversion.
class ItemWindow {
public:
    explicit ItemWindow(unsigned workers) : m_queues(workers), m_workAdded(workers) {}

    // Source side: waits, once the window is full, until half of it is reported. An archive is
    // converted by `worker`.
    void add(RunItem item, std::size_t worker) {
        std::unique_lock lock(m_mutex);
        if (held() >= kWindow) {
            m_spaceFreed.wait(lock, [&] { return held() <= kResumeAt; });
        }
        const std::uint64_t sequence = m_firstSequence + m_slots.size();
        const bool archive = item.isArchive();
        if (archive) {
            m_queues[worker].push_back(sequence);
        }
        m_slots.push_back({std::move(item), std::nullopt});
        if (!archive) {
            advanceReady();
        }
        lock.unlock();
        if (archive) {
            m_workAdded[worker].notify_one();
        }
    }
    void end() {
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
    std::optional<std::pair<std::uint64_t, JobPath>> takeWork(std::size_t worker) {
        std::unique_lock lock(m_mutex);
        std::deque<std::uint64_t>& queue = m_queues[worker];
        m_workAdded[worker].wait(lock, [&] { return !queue.empty() || m_ended; });
        if (queue.empty()) {
            return std::nullopt;
        }
        const std::uint64_t sequence = queue.front();
        queue.pop_front();
        return std::pair{sequence, slotOf(sequence).item.jobPath};
    }
    void putOutcome(std::uint64_t sequence, Outcome outcome) {
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            slotOf(sequence).outcome = std::move(outcome);
            advanceReady();
            wake = batchReady();
        }
        if (wake) {
            m_told.notify_one();
        }
    }

    // Reporter side: reports the items at the front whose turn has come, in order, and gives false
    // once all are reported. Waits for a batch of ready items, or a while; `idle` is called after a
    // while without a batch, so that lines are let out in batches yet never held back long. The
    // ready items leave the window together and are reported outside the lock, which the workers
    // then never wait for while a line is made.
    bool tellReady(const ItemHandler& finished, const std::function<void()>& idle) {
        std::unique_lock lock(m_mutex);
        const bool full = m_told.wait_for(lock, kTellAfter, [this] { return batchReady(); });
        while (frontReady()) {
            m_reporting.push_back(std::move(m_slots.front()));
            m_slots.pop_front();
            ++m_firstSequence;
        }
        lock.unlock();
        for (const Slot& slot : m_reporting) {
            finished(slot.item, slot.outcome ? &*slot.outcome : nullptr);
        }
        lock.lock();
        m_reporting.clear();
        const bool resume = held() <= kResumeAt;
        const bool more = !(m_ended && m_slots.empty());
        lock.unlock();
        if (resume) {
            m_spaceFreed.notify_one();
        }
        if (!full) {
            idle();  // a while without a batch: let out what was reported
        }
        return more;
    }

private:
    struct Slot {
        RunItem item;
        std::optional<Outcome> outcome;
    };
    Slot& slotOf(std::uint64_t sequence) {
        return m_slots[std::size_t(sequence - m_firstSequence)];
    }
    static bool slotReady(const Slot& slot) { return !slot.item.isArchive() || slot.outcome; }
    // Whether the reporter has a batch to report: enough ready items in a row, or, once the source
    // has ended, every item left. (Waking it for each archive of the last window would cost a
    // switch of threads an archive again.)
    bool batchReady() const {
        return m_readyEnd - m_firstSequence >= kTellBatch ||
               (m_ended && m_readyEnd == m_firstSequence + m_slots.size());
    }
    // Items found and not yet reported, those being reported included.
    std::size_t held() const { return m_slots.size() + m_reporting.size(); }
    bool frontReady() const { return !m_slots.empty() && slotReady(m_slots.front()); }
    // Moves the end of the ready run at the front past every item now ready.
    void advanceReady() {
        while (m_readyEnd < m_firstSequence + m_slots.size() && slotReady(slotOf(m_readyEnd))) {
            ++m_readyEnd;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_spaceFreed;
    std::condition_variable m_told;
    std::deque<Slot> m_slots;       // the window, in order; the front is the next to report
    std::vector<Slot> m_reporting;  // taken from the front, being reported; filled and emptied by
                                    // the reporter under the lock
    std::uint64_t m_firstSequence = 0;
    std::uint64_t m_readyEnd = 0;  // every item before it is ready to be reported
    std::vector<std::deque<std::uint64_t>> m_queues;  // per worker, the archives it converts
    std::vector<std::condition_variable> m_workAdded;
    bool m_ended = false;
};

// What one worker converts with: its buffer, its own hold on the extraction folder (for the
// archives that need it), and its ledger, which sees every archive naming one of its
// descriptor paths, in list order.
class Converter {
public:
    explicit Converter(const DescriptorOptions& options) : m_options(options) {}

    Outcome convert(const JobPath& jobPath) {
        return convertJob(jobPath, m_manifestBuffer, m_neverStop, m_site, m_ledger, m_options);
    }

private:
    const DescriptorOptions& m_options;
    const std::atomic<bool> m_neverStop{false};
    ManifestBuffer m_manifestBuffer;
    ExtractionSite m_site{extractionFolder()};
    DescriptorLedger m_ledger;
};

void work(ItemWindow& window, std::size_t worker, const DescriptorOptions& options) {
    Converter converter(options);
    while (auto work = window.takeWork(worker)) {
        window.putOutcome(work->first, converter.convert(work->second));
    }
}

// One worker: each archive is converted and reported as the source finds it, on the calling thread,
// with no hand-off at all. Buffered lines are let out every so often, as the workers' reporter
// lets them out when it would wait.
void convertOneByOne(const ItemSource& source, const DescriptorOptions& options,
                     const ItemHandler& finished, const std::function<void()>& idle) {
    Converter converter(options);
    constexpr auto kIdleEvery = std::chrono::milliseconds(50);
    auto lastIdle = std::chrono::steady_clock::now();
    source(
        [&](RunItem item) {
            if (!item.isArchive()) {
                finished(item, nullptr);
            } else {
                const Outcome outcome = converter.convert(item.jobPath);
                finished(item, &outcome);
            }
            if (const auto now = std::chrono::steady_clock::now(); now - lastIdle >= kIdleEvery) {
                lastIdle = now;
                idle();
            }
        },
        [&] {
            // Everything found so far is reported: let it out before the source waits.
            lastIdle = std::chrono::steady_clock::now();
            idle();
        });
}

}  // namespace

void convertInOrder(const ItemSource& source, unsigned workers, const DescriptorOptions& options,
                    const ItemHandler& finished, const std::function<void()>& idle) {
    if (workers <= 1) {
        convertOneByOne(source, options, finished, idle);
        return;
    }
    ItemWindow window(workers);
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < workers; ++i) {
        threads.emplace_back([&window, i, &options] { work(window, i, options); });
    }
    std::jthread finder([&] {
        WorkerChooser chooser(workers, options);
        // While the source waits, the reporter goes on reporting on its own: what the workers
        // finish is let out within a moment.
        source(
            [&](RunItem item) {
                const std::size_t worker = item.isArchive() ? chooser.workerOf(item.jobPath) : 0;
                window.add(std::move(item), worker);
            },
            [] {});
        window.end();
    });
    while (window.tellReady(finished, idle)) {
    }
}

}  // namespace tarnex::cli
