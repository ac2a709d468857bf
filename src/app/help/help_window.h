#pragma once
// The help window: an embedded web browser with Back, Forward, Contents and "Open in Browser"
// buttons, made once and reused. Where the embedded browser cannot run (no WebEngine, no real
// display, no sandbox as root) ShowHelpPage answers false and the caller opens the default
// browser.
#include <QString>
#include <QWidget>

class QPushButton;
class QWebEngineView;

namespace lumora::app {

#ifdef LUMORA_HAVE_WEBENGINE
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* owner = nullptr);
    ~THelpWindow() override;

    // The first address navigated to becomes the home (Contents) page.
    void NavigateTo(const QString& url);
    // Forgets the home page, so that the next navigation sets it.
    void ClearHome() { FHome.clear(); }
    const QString& Home() const { return FHome; }

    QPushButton* BackBtn() const { return backButton_; }
    QPushButton* FwdBtn() const { return forwardButton_; }
    QPushButton* HomeBtn() const { return homeButton_; }
    QPushButton* ExtBtn() const { return externalButton_; }
    QWebEngineView* Browser() const { return browser_; }

    void UpdateNavButtons();
    void OpenExternally();

private:
    QPushButton* backButton_ = nullptr;
    QPushButton* forwardButton_ = nullptr;
    QPushButton* homeButton_ = nullptr;
    QPushButton* externalButton_ = nullptr;
    QWebEngineView* browser_ = nullptr;
    QString FHome;
};

// The program's help window, or null when none was made (or it was freed after a failure).
THelpWindow* HelpWindow();
#endif

// True when the embedded browser can run in this process.
bool WebEngineAvailable();
// Shows url in the help window under caption; false when the window was not shown (also for
// every call after the embedded browser failed once in this run).
bool ShowHelpPage(const QString& url, const QString& caption);
// Opens an address of the manual outside the program: http(s) in the default browser, a file
// address with the desktop's program for it; says so when nothing could open it.
void OpenManualAddress(const QString& url);
// Program end: frees the help window and forgets a failure.
void DoneHelpWindow();

} // namespace lumora::app
