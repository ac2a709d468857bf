/*
 * Shows manual pages either in an embedded browser window or outside the program.
 * OpenManualAddress hands file addresses to the desktop and other addresses to the default
 * browser. When built with WebEngine, ShowHelpPage first checks WebEngineAvailable, then creates
 * the single THelpWindow kept in helpWindow, clears its home page when the caption changes, and
 * navigates. A thrown error or a crashed page process sets embeddedFailed, after which
 * ShowHelpPage answers false until DoneHelpWindow. Without WebEngine the three functions answer
 * false or do nothing, so callers use OpenManualAddress.
 */
#include "app/help/help_window.h"

#include "common/gui/ui_services.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#ifdef LUMORA_HAVE_WEBENGINE
#include <QLibraryInfo>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <unistd.h>
#endif

namespace lumora::app {

void OpenManualAddress(const QString& url) {
    const QUrl address(url);
    const bool opened = address.isLocalFile() ? common::Ui().OpenLocalPath(address.toLocalFile())
                                              : common::Ui().OpenUrl(address);
    // Without a browser nothing else would tell the user why no page appears.
    if (!opened)
        common::Ui().ShowMessage(QStringLiteral("No web browser could open ") + url,
                                 common::MessageKind::Warning);
}

#ifdef LUMORA_HAVE_WEBENGINE

namespace {

// The one help window, held by a unique_ptr so that DoneHelpWindow or a failure can free it.
std::unique_ptr<THelpWindow> helpWindow;
// Once set, ShowHelpPage answers false, so callers fall back to the outside browser.
bool embeddedFailed = false;

// The QTWEBENGINE_PROCESS_PATH environment variable wins; otherwise the helper process is looked
// for in Qt's library-executables folder.
QString WebEngineProcessPath() {
    const QByteArray given = qgetenv("QTWEBENGINE_PROCESS_PATH");
    if (!given.isEmpty())
        return QString::fromLocal8Bit(given);
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
           QStringLiteral("/QtWebEngineProcess");
}

// The browser's sandbox refuses to start for the root user; it must have been switched off.
bool SandboxAllowsStart() {
    if (::geteuid() != 0)
        return true;
    return qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1" ||
           qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

} // namespace

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle(QStringLiteral("OmbrelJr User Manual"));
    // An open help window must not keep the program running after the main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Without a screen a fixed area is assumed. The window is at most 1280 by 850, leaves at least
    // 16 and 40 pixels of the area free, and is then centred in it.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1296, 890);
    resize(std::min(1280, area.width() - 16), std::min(850, area.height() - 40));
    move(area.center() - rect().center());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(36);
    layout->addWidget(bar);
    // The buttons sit at fixed positions in the 36-pixel bar, each 26 pixels high with a 5-pixel
    // top margin, instead of in a layout.
    const auto button = [bar](const QString& text, const QString& hint, int x, int width) {
        auto* b = new QPushButton(text, bar);
        b->setToolTip(hint);
        b->setGeometry(x, 5, width, 26);
        return b;
    };
    backButton_ = button(QStringLiteral("<"), QStringLiteral("Back"), 6, 32);
    forwardButton_ = button(QStringLiteral(">"), QStringLiteral("Forward"), 42, 32);
    homeButton_ =
        button(QStringLiteral("Contents"), QStringLiteral("The front page of the manual"), 82, 90);
    externalButton_ = button(QStringLiteral("Open in Browser"),
                             QStringLiteral("Open this page in the default web browser"), 180, 130);

    browser_ = new QWebEngineView(this);
    layout->addWidget(browser_, 1);

    connect(backButton_, &QPushButton::clicked, this, [this] { browser_->back(); });
    connect(forwardButton_, &QPushButton::clicked, this, [this] { browser_->forward(); });
    connect(homeButton_, &QPushButton::clicked, this, [this] {
        if (!FHome.isEmpty())
            browser_->setUrl(QUrl(FHome));
    });
    connect(externalButton_, &QPushButton::clicked, this, &THelpWindow::OpenExternally);
    // Both signals refresh Back and Forward, since the history changes with a new address and
    // again when the load ends.
    connect(browser_, &QWebEngineView::loadFinished, this, &THelpWindow::UpdateNavButtons);
    connect(browser_, &QWebEngineView::urlChanged, this, &THelpWindow::UpdateNavButtons);
    // A browser whose page process dies shows nothing more: show the page outside instead and
    // keep away from the embedded browser for the rest of the run.
    connect(browser_->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                // A normal exit of the page process is not a crash, so the window stays in use.
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                embeddedFailed = true;
                hide();
                // A blank address falls back to the home page; with neither, nothing is opened.
                const QString url = browser_->url().isEmpty() ? FHome : browser_->url().toString();
                if (!url.isEmpty())
                    OpenManualAddress(url);
            });
    UpdateNavButtons();
}

THelpWindow::~THelpWindow() {
    // unique_ptr::reset replaces its pointer before deleting, so this branch acts only when the
    // window is deleted directly while helpWindow still holds it, and keeps it from being deleted
    // a second time.
    if (helpWindow.get() == this)
        (void)helpWindow.release();
}

void THelpWindow::NavigateTo(const QString& url) {
    // Only the first address becomes the home page until ClearHome is called.
    if (FHome.isEmpty())
        FHome = url;
    browser_->setUrl(QUrl(url));
}

void THelpWindow::UpdateNavButtons() {
    backButton_->setEnabled(browser_->history()->canGoBack());
    forwardButton_->setEnabled(browser_->history()->canGoForward());
}

void THelpWindow::OpenExternally() {
    const QString url = browser_->url().isEmpty() ? FHome : browser_->url().toString();
    if (!url.isEmpty())
        OpenManualAddress(url);
}

THelpWindow* HelpWindow() {
    return helpWindow.get();
}

bool WebEngineAvailable() {
    // The offscreen and minimal platforms have no real display for the browser.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    if (!SandboxAllowsStart())
        return false;
    const QFileInfo process(WebEngineProcessPath());
    // The helper process must exist as an executable file, or the embedded browser is not used.
    return process.isFile() && process.isExecutable();
}

bool ShowHelpPage(const QString& url, const QString& caption) {
    if (embeddedFailed || url.isEmpty() || !WebEngineAvailable())
        return false;
    try {
        if (!helpWindow)
            helpWindow = std::make_unique<THelpWindow>();
        // A new caption means a different manual, so the page navigated to next becomes the new
        // home.
        if (helpWindow->windowTitle() != caption) {
            helpWindow->setWindowTitle(caption);
            helpWindow->ClearHome();
        }
        helpWindow->NavigateTo(url);
        helpWindow->show();
        helpWindow->raise();
        helpWindow->activateWindow();
        return true;
    } catch (...) {
        embeddedFailed = true;
        helpWindow.reset();
        return false;
    }
}

void DoneHelpWindow() {
    helpWindow.reset();
    // Lets the embedded browser be tried again after a failure.
    embeddedFailed = false;
}

#else

bool WebEngineAvailable() {
    return false;
}

bool ShowHelpPage(const QString&, const QString&) {
    return false;
}

void DoneHelpWindow() {}

#endif

} // namespace lumora::app
