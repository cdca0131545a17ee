#pragma once

#include <QFrame>
#include <QUrl>

class QWebEngineView;

namespace tarnex {

// The banner strip: a framed web view that shows the remote banner page while that page names
// itself by a title beginning with the marker, and otherwise goes over, once, to the local
// ad.htm beside the executable.
class BannerView : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* kTitleMarker = "HALVERTON_AD_HTML";
    enum class Engine { kStart, kNone };

    // With Engine::kNone, or when the engine may not run here (see engineAllowed), the strip
    // stays an empty frame while the rules below still apply.
    explicit BannerView(QWidget* parent, Engine engine = Engine::kStart);

    // Loads the page. The engine starts only once the strip has first been painted, so that it
    // never holds back the window it sits in; the strip shows only its frame until a page it
    // keeps has loaded.
    Q_INVOKABLE void load(const QUrl& url);
    void handleTitleChanged(const QString& title);
    void handleLoadProgress(int progress, int maximum);

    // file:// URL of ad.htm in the folder of the given executable, or, when there is none there
    // and the program is installed, in ../share/tarnex beside that folder.
    static QUrl localPageUrl(const QString& executablePath);
    // The web engine aborts the program when started as root with its sandbox on: as root it
    // runs only when whoever started the program switched the sandbox off.
    static bool engineAllowed();

    // Whether the strip has settled on a page: the remote page named itself, or the local page
    // took its place.
    bool isPageSettled() const { return m_pageSettled; }
    QWebEngineView* view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // No widget inside the strip takes dropped files: they go past it to the window it sits in,
    // as if dragged onto the window itself; the web engine would take them and lose them.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Every navigation the banner starts, engine or not.
    void navigating(const QUrl& url);

private:
    void startEngine();
    void startEngineSoon();
    void watchDescendants(QObject* object);
    void onLoadFinished(bool ok);

    bool m_engineWanted;
    QWebEngineView* m_view = nullptr;
    QUrl m_pendingUrl;
    bool m_painted = false;
    bool m_engineStartQueued = false;
    bool m_pageSettled = false;
    QUrl m_lastUrl;  // the page last asked for
    bool m_settledByMarker = false;
};

}  // namespace tarnex
