#include "banner/BannerView.h"

#include <unistd.h>

#include <QChildEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QQuickWidget>
#include <QTimer>
#include <QWebEngineView>

namespace tarnex {

BannerView::BannerView(QWidget* parent, Engine engine)
    : QFrame(parent), m_engineWanted(engine == Engine::kStart && engineAllowed()) {
    setObjectName(QStringLiteral("banner"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // An advertisement is no stop for the keyboard.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    if (m_engineWanted) {
        // The web view draws through a Qt Quick widget, which a window can only show when it
        // was made for one: arriving later, it would make Qt destroy the window and make it
        // again (a black frame, lost clicks, lost maximized state). This one, never shown and
        // never drawn, makes the window right from the start.
        auto* surfaceKeeper = new QQuickWidget(this);
        surfaceKeeper->setObjectName(QStringLiteral("surfaceKeeper"));
        surfaceKeeper->hide();
    }
    watchDescendants(this);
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
    m_lastUrl = url;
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
    m_view->setFocusPolicy(Qt::NoFocus);
    // Nothing of the page shows, not even a blank one, until a page that stays has loaded.
    m_view->hide();
    watchDescendants(m_view);
    layout()->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadFinished, this, &BannerView::onLoadFinished);
    connect(m_view, &QWebEngineView::titleChanged, this, &BannerView::handleTitleChanged);
    connect(m_view, &QWebEngineView::loadProgress, this,
            [this](int progress) { handleLoadProgress(progress, 100); });
    m_view->load(std::exchange(m_pendingUrl, QUrl()));
}

void BannerView::handleTitleChanged(const QString& title) {
    // The marker counts only at the very start of the title, letter case and all.
    if (!m_pageSettled && title.toUtf8().startsWith(kTitleMarker)) {
        m_pageSettled = true;
        m_settledByMarker = true;
    }
}

void BannerView::onLoadFinished(bool ok) {
    // The remote page that named itself, or the local page that replaced it.
    if (ok && m_pageSettled && (m_settledByMarker || m_view->url() == m_lastUrl)) {
        m_view->show();
    }
}

void BannerView::watchDescendants(QObject* object) {
    object->installEventFilter(this);
    if (object != this) {
        static_cast<QWidget*>(object)->setAcceptDrops(false);
    }
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) {
            watchDescendants(child);
        }
    }
}

bool BannerView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            // The engine makes the widgets that draw the page only once it has a page; polished,
            // a new widget has run its constructor, which may have asked for drops.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
                watchDescendants(child);
            }
            break;
        case QEvent::DragEnter:
            if (watched != this) {
                // A widget of the engine that asked for drops again: it refuses this one (the
                // pointer says so) and the next drag goes past it to the window.
                static_cast<QWidget*>(watched)->setAcceptDrops(false);
                event->ignore();
                return true;
            }
            break;
        default:
            break;
    }
    return QFrame::eventFilter(watched, event);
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
