/*
 * Frames a banner that starts its web view lazily: Navigate2 keeps the URL until the frame has
 * painted once, then a zero-delay timer creates the view and loads it. If a page finishes loading
 * without a title that begins with the marker, the box switches once to a local page found beside
 * or above the executable.
 */
#include "AdBox.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTimer>
#include <QWebEngineView>

namespace tarnex {

CADBox::CADBox(QWidget* parent, Engine engine)
    : QFrame(parent), m_engineWanted(engine == Engine::Start && EngineAllowed()) {
    setObjectName(QStringLiteral("banner"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
}

// As root the web engine runs only when its sandbox is switched off through the environment.
bool CADBox::EngineAllowed() {
    return geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
}

QUrl CADBox::LocalPageUrl(const QString& executablePath) {
    // Beside the program in a build; an installed program finds it where Debian puts data.
    const QString folder = QFileInfo(executablePath).absolutePath();
    const QString beside = folder + QStringLiteral("/ad.htm");
    const QString installed = QFileInfo(folder + QStringLiteral("/../share/tarnex/ad.htm"))
                                  .absoluteFilePath();
    // The beside path wins unless it is missing and the installed one exists, so with neither
    // present the beside URL is still returned.
    return QUrl::fromLocalFile(!QFileInfo::exists(beside) && QFileInfo::exists(installed)
                                   ? QDir::cleanPath(installed)
                                   : beside);
}

void CADBox::Navigate2(const QUrl& url) {
    emit navigating(url);
    if (m_view) {
        m_view->load(url);
        return;
    }
    m_pendingUrl = url;
    if (m_painted) {
        StartEngineSoon();
    }
}

void CADBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    m_painted = true;
    if (!m_pendingUrl.isEmpty()) {
        StartEngineSoon();
    }
}

void CADBox::StartEngineSoon() {
    // The queued flag makes repeated paints or navigations schedule a single start; with the
    // engine unwanted the URL just stays pending.
    if (m_engineWanted && !m_engineStartQueued) {
        m_engineStartQueued = true;
        QTimer::singleShot(0, this, &CADBox::StartEngine);
    }
}

void CADBox::StartEngine() {
    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout()->addWidget(m_view);
    connect(m_view, &QWebEngineView::titleChanged, this, &CADBox::OnTitleChange);
    connect(m_view, &QWebEngineView::loadProgress, this,
            [this](int progress) { OnProgressChange(progress, 100); });
    m_view->load(std::exchange(m_pendingUrl, QUrl()));
}

void CADBox::OnTitleChange(const QString& title) {
    // The marker counts only at the very start of the title, letter case and all.
    if (!m_bPageSettled && title.toUtf8().startsWith(kTitleMarker)) {
        m_bPageSettled = true;
    }
}

void CADBox::OnProgressChange(int progress, int maximum) {
    // Only a full load counts, so intermediate progress values do nothing.
    if (progress != maximum || m_bPageSettled) {
        return;
    }
    // Settled first: the local page's own progress must not send it anywhere again.
    m_bPageSettled = true;
    Navigate2(LocalPageUrl(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()));
}

}  // namespace tarnex
