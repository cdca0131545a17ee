#include "ConversionRunner.h"

#include <QEventLoop>
#include <QThread>

namespace tarnex {

ConversionRunner::ConversionRunner(JobListModel* model, QObject* parent)
    : QObject(parent), m_rows(model) {}

ConversionRunner::~ConversionRunner() {
    StopAndWait();
}

void ConversionRunner::Start() {
    if (m_stopRequested) {
        return;
    }
    if (IsRunning()) {
        m_startPending = true;
        return;
    }
    m_thread = QThread::create([this] { m_result = RunConversionPass(m_rows, m_stopRequested); });
    connect(m_thread, &QThread::finished, this, &ConversionRunner::OnThreadFinished,
            Qt::QueuedConnection);
    m_thread->start();
}

void ConversionRunner::OnThreadFinished() {
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit threadEnded();
    if (m_stopRequested) {
        return;
    }
    if (std::exchange(m_startPending, false)) {
        // The next pass goes over every row again, so its own end decides for both.
        Start();
        return;
    }
    emit passEnded(m_result.needsAttention);
}

void ConversionRunner::StopAndWait() {
    m_stopRequested = true;
    m_startPending = false;
    if (!IsRunning()) {
        return;
    }
    // The pass may be waiting for the UI thread right now: keep serving it until it ends.
    QEventLoop loop;
    connect(this, &ConversionRunner::threadEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace tarnex
