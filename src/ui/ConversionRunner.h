#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/pass/ConversionPass.h"
#include "ui/JobListModel.h"
#include "ui/ModelJobRows.h"
#include "ui/PassChannel.h"

class QThread;

namespace tarnex {

// Runs conversion passes over the job list on a worker thread, one at a time. A start request
// while a pass runs is remembered and served by one more pass when it ends, so that rows added
// meanwhile are converted too. The worker and this object meet in a PassChannel: rows go to the
// worker in batches, its updates come back in bulk, and the list repaints at display rate.
class ConversionRunner : public QObject {
    Q_OBJECT
public:
    explicit ConversionRunner(JobListModel* model, QObject* parent = nullptr);
    ~ConversionRunner() override;

    // Starts a pass over the rows of `scope`. A request while a pass runs is served by one more
    // pass, over the widest scope any of the requests waiting asked for.
    void start(JobListModel::PassScope scope = JobListModel::PassScope::kAllRows);
    bool isRunning() const { return m_thread != nullptr; }
    // Asks a running pass to stop after its current archive and waits until it has ended,
    // showing the updates it left; no further pass starts.
    void stopAndWait();
    // The user's stop: the running pass ends after the archive it is converting, which keeps its
    // outcome, and no pass asked for meanwhile follows; passStopped() says when it has. Later
    // starts work as before.
    void requestStop();

signals:
    // A pass ran to its end and no further pass was asked for. Passes that ran one after the
    // other because a request came in meanwhile end as one: any of them needing attention is
    // enough.
    void passEnded(bool needsAttention);
    // stopAndWait or requestStop stopped a pass before its end.
    void passStopped();
    // A pass began while none ran, or the last of passes run back to back has ended.
    void runningChanged(bool running);

protected:
private:
    // `continuing`: the pass serves a request made while the last one ran, and both count as one.
    void startPass(JobListModel::PassScope scope, bool continuing);
    void takeUpdates();
    void onThreadFinished();

    JobListModel* m_model;
    PassChannel m_channel;
    ModelJobRows m_rows;
    // The worker of the running pass; joined before it goes (see stopAndWait).
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stopRequested{false};
    bool m_userStop = false;
    bool m_startPending = false;
    JobListModel::PassScope m_pendingScope = JobListModel::PassScope::kUnconvertedRows;
    PassResult m_result;
    bool m_earlierPassNeedsAttention = false;  // of the passes that ran back to back so far
    std::uint64_t m_lastHandedId = 0;
    QTimer m_repaintTimer;
};

}  // namespace tarnex
