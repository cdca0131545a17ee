#include "banner/BannerView.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTimer>
#include <QWebEngineView>

namespace tarnex {

BannerView::BannerView(QWidget* parent, Engine engine)
    : QFrame(parent), m_engineWanted(engine == Engine::kStart && engineAllowed()) {
    setObjectName(QStringLiteral("banner"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
}

bool BannerView::engineAllowed() {
    return geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
}

QUrl BannerView::localPageUrl(const QString& executablePath) {
    // Beside the program in a build; an installed program finds it where Debian puts data.
    const QString folder = QFileInfo(executablePath).absolutePath();
    const QString beside = folder + QStringLiteral("/ad.htm");
    const QString installed =
        QFileInfo(folder + QStringLiteral("/../share/tarnex/ad.htm")).absoluteFilePath();
    return QUrl::fromLocalFile(!QFileInfo::exists(beside) && QFileInfo::exists(installed)
                                   ? QDir::cleanPath(installed)
                                   : beside);
}

void BannerView::load(const QUrl& url) {
    emit navigating(url);
    if (m_view) {
        m_view->load(url);
        return;
    }
    m_pendingUrl = url;
    if (m_painted) {
        startEngineSoon();
    }
}

void BannerView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    m_painted = true;
    if (!m_pendingUrl.isEmpty()) {
        startEngineSoon();
    }
}

void BannerView::startEngineSoon() {
    if (m_engineWanted && !m_engineStartQueued) {
        m_engineStartQueued = true;
        QTimer::singleShot(0, this, &BannerView::startEngine);
    }
}

void BannerView::startEngine() {
    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout()->addWidget(m_view);
    connect(m_view, &QWebEngineView::titleChanged, this, &BannerView::handleTitleChanged);
    connect(m_view, &QWebEngineView::loadProgress, this,
            [this](int progress) { handleLoadProgress(progress, 100); });
    m_view->load(std::exchange(m_pendingUrl, QUrl()));
}

void BannerView::handleTitleChanged(const QString& title) {
    // The marker counts only at the very start of the title, letter case and all.
    if (!m_pageSettled && title.toUtf8().startsWith(kTitleMarker)) {
        m_pageSettled = true;
    }
}

void BannerView::handleLoadProgress(int progress, int maximum) {
    if (progress != maximum || m_pageSettled) {
        return;
    }
    // Settled first: the local page's own progress must not send it anywhere again.
    m_pageSettled = true;
    load(localPageUrl(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()));
}

}  // namespace tarnex
