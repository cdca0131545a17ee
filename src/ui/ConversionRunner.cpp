#include "ui/ConversionRunner.h"

#include <QMetaObject>
#include <QThread>

#include "ui/JobListModel.h"
#include "ui/ThreadHandoff.h"

namespace tarnex {
namespace {

// Rows the worker gets at once: enough that it rarely waits, few enough that a row deleted
// after being handed over is seldom one the channel has to drop.
constexpr std::size_t kRowsPerBatch = 256;
// The list shows the pass's progress at about display rate.
constexpr int kRepaintMs = 30;

}  // namespace

ConversionRunner::ConversionRunner(JobListModel* model, QObject* parent)
    : QObject(parent),
      m_model(model),
      // Queued by the worker when it wants rows and the last such call was taken. The rows and
      // updates cross under the channel's lock, so a queued call is all the UI thread needs.
      m_channel([this] {
          QMetaObject::invokeMethod(this, &ConversionRunner::takeUpdates, Qt::QueuedConnection);
      }),
      m_rows(m_channel) {
    m_repaintTimer.setInterval(kRepaintMs);
    // The worker's updates are taken here, at the rate the list repaints, rather than on a
    // wake-up per row: updates more frequent than that would never be seen, and each wake-up
    // costs both threads a switch, which is most of what a pass of small archives spends beyond
    // the work.
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] {
        takeUpdates();
        m_model->flushRowChanges();
    });
    connect(m_model, &JobListModel::rowsDropped, this,
            [this](const std::vector<std::uint64_t>& ids) { m_channel.dropRows(ids); });
}

ConversionRunner::~ConversionRunner() {
    stopAndWait();
}

void ConversionRunner::start(JobListModel::PassScope scope) {
    if (m_stopRequested) {
        return;
    }
    if (isRunning()) {
        // Scopes are ordered from the widest: all rows, those not converted, those chosen.
        if (!std::exchange(m_startPending, true) || scope < m_pendingScope) {
            m_pendingScope = scope;
        }
        return;
    }
    startPass(scope, false);
}

void ConversionRunner::startPass(JobListModel::PassScope scope, bool continuing) {
    m_lastHandedId = 0;
    m_channel.reopen();
    m_model->beginPass(scope, continuing);
    m_thread.reset(QThread::create([this] {
        m_result = runConversionPass(m_rows, m_stopRequested);
        handOver(&m_result);
    }));
    connect(m_thread.get(), &QThread::finished, this, &ConversionRunner::onThreadFinished,
            Qt::QueuedConnection);
    m_repaintTimer.start();
    m_thread->start();
    if (!continuing) {
        emit runningChanged(true);
    }
}

void ConversionRunner::takeUpdates() {
    PassChannel::Updates updates = m_channel.takeUpdates();
    m_model->applyRowUpdates(updates.rows);
    if (updates.wantsRows) {
        std::vector<PassRow> rows = m_model->rowsAfter(m_lastHandedId, kRowsPerBatch);
        if (!rows.empty()) {
            m_lastHandedId = rows.back().id;
        }
        m_channel.handRows(std::move(rows));
    }
}

void ConversionRunner::onThreadFinished() {
    if (!m_thread) {
        return;  // stopAndWait has joined the worker and ended the pass already
    }
    m_thread->wait();
    takeOver(&m_result);
    m_thread.reset();
    // The worker's last updates may still be on their way: show them before the pass counts as
    // ended.
    takeUpdates();
    m_repaintTimer.stop();
    m_model->flushRowChanges();
    m_model->endPass();
    if (m_stopRequested || std::exchange(m_userStop, false)) {
        m_earlierPassNeedsAttention = false;
        emit runningChanged(false);
        emit passStopped();
        // A start asked for after the user's stop (a drop on the drop box) is served.
        if (!m_stopRequested && std::exchange(m_startPending, false)) {
            startPass(m_pendingScope, false);
        }
        return;
    }
    const bool needsAttention = m_earlierPassNeedsAttention || m_result.needsAttention;
    if (std::exchange(m_startPending, false)) {
        // The next pass takes what the requests asked for; the end of both decides for both.
        m_earlierPassNeedsAttention = needsAttention;
        startPass(m_pendingScope, true);
        return;
    }
    m_earlierPassNeedsAttention = false;
    emit runningChanged(false);
    emit passEnded(needsAttention);
}

void ConversionRunner::requestStop() {
    if (!isRunning()) {
        return;
    }
    m_userStop = true;
    m_startPending = false;
    // The worker asks the channel for its next row only between archives.
    m_channel.stop();
}

void ConversionRunner::stopAndWait() {
    m_stopRequested = true;
    m_startPending = false;
    m_channel.stop();
    if (!isRunning()) {
        return;
    }
    // With the channel stopped the worker waits for nothing from this thread: it ends after
    // its current archive, and joining it here ends the pass as its finished signal would.
    m_thread->wait();
    onThreadFinished();
}

}  // namespace tarnex
