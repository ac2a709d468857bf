#include "common/gui/progress_window.h"

#include "common/rounding.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>

namespace lumora::common {

namespace {
// n x num / den with halves rounded away from zero (den > 0).
int MulDiv(int n, int num, int den) {
    const long long p = static_cast<long long>(n) * num;
    const long long q = p >= 0 ? (2 * p + den) / (2LL * den) : -((-2 * p + den) / (2LL * den));
    return static_cast<int>(q);
}
} // namespace

int ScaleToDpi(int n, int dpi) {
    return MulDiv(n, dpi, 96);
}

QSize ProgressClientSize(int dpi, bool showCancel) {
    return {ScaleToDpi(380, dpi), ScaleToDpi(showCancel ? 64 + 40 : 64, dpi)};
}

namespace {

// A text line cut with an ellipsis at its end when too long.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

class ProgressWindow : public QWidget {
public:
    ProgressWindow(std::atomic<bool>& cancelled)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint),
          cancelled_(cancelled) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // A close request only asks to cancel; the window stays.
        cancelled_ = true;
        event->ignore();
    }

private:
    std::atomic<bool>& cancelled_;
};

long long NowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

struct TProgressWndThread::State {
    QString title;
    bool showCancel = false;
    std::atomic<bool> cancelled{false};
    std::atomic<double> max{1};
    std::atomic<double> pos{0};
    bool destroyed = false; // GUI thread only
    QPointer<ProgressWindow> wnd;
    QPointer<QLabel> label;
    QPointer<QProgressBar> bar;
    QPointer<QPushButton> button;

    // Changes asked for from other threads, applied together by one queued call on the GUI
    // thread: a worker never waits for the GUI thread, which may itself be waiting for it.
    struct Pending {
        std::optional<QString> title;
        std::optional<QString> text;
        std::optional<int> bar;
        bool restart = false;
        bool destroy = false;
    };
    std::mutex pendingLock;
    Pending pending;
    bool applyPosted = false;

    void Build() {
        if (destroyed)
            return;
        QScreen* screen = QGuiApplication::primaryScreen();
        const int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
        const int w = ScaleToDpi(380, dpi);
        auto* window = new ProgressWindow(cancelled);
        window->setObjectName(QStringLiteral("OmbrelProgressWnd"));
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setWindowTitle(title);
        window->setFixedSize(ProgressClientSize(dpi, showCancel));

        QFont font(QStringLiteral("Segoe UI"));
        font.setFamilies({QStringLiteral("Segoe UI"), QApplication::font().family()});
        font.setPixelSize(MulDiv(9, dpi, 72)); // 9 points

        auto* text = new ElidedLabel(title, window);
        text->setObjectName(QStringLiteral("text"));
        text->setFont(font);
        text->setGeometry(ScaleToDpi(16, dpi), ScaleToDpi(12, dpi), ScaleToDpi(380 - 32, dpi),
                          ScaleToDpi(18, dpi));
        auto* progress = new QProgressBar(window);
        progress->setObjectName(QStringLiteral("bar"));
        progress->setRange(0, BarRange);
        progress->setValue(0);
        progress->setTextVisible(false);
        progress->setGeometry(ScaleToDpi(16, dpi), ScaleToDpi(36, dpi), ScaleToDpi(380 - 32, dpi),
                              ScaleToDpi(17, dpi));
        if (showCancel) {
            auto* cancel = new QPushButton(QStringLiteral("Cancel"), window);
            cancel->setObjectName(QStringLiteral("cancel"));
            cancel->setFont(font);
            cancel->setFocusPolicy(Qt::TabFocus);
            cancel->setGeometry(ScaleToDpi(380 - 16 - 90, dpi), ScaleToDpi(64, dpi),
                                ScaleToDpi(90, dpi), ScaleToDpi(26, dpi));
            QObject::connect(cancel, &QPushButton::clicked, cancel, [this, cancel] {
                cancelled = true;
                cancel->setEnabled(false);
                cancel->setText(QStringLiteral("Cancelling..."));
            });
            button = cancel;
        }
        if (screen) {
            const QRect area = screen->geometry();
            window->move(area.x() + (area.width() - w) / 2,
                         area.y() + (area.height() - window->height()) / 2);
        }
        wnd = window;
        label = text;
        bar = progress;
        window->show();
    }

    void Destroy() {
        destroyed = true;
        delete wnd.data();
    }

    // GUI thread.
    void Apply(const Pending& p) {
        if (p.destroy) {
            Destroy();
            return;
        }
        if (!wnd)
            return;
        if (p.restart) {
            cancelled = false;
            if (button) {
                button->setEnabled(true);
                button->setText(QStringLiteral("Cancel"));
            }
        }
        if (p.title)
            wnd->setWindowTitle(*p.title);
        if (p.text && label)
            label->setText(*p.text);
        if (p.bar && bar)
            bar->setValue(*p.bar);
    }

    void ApplyPending() {
        Pending p;
        {
            std::lock_guard lock(pendingLock);
            p = std::move(pending);
            pending = Pending();
            applyPosted = false;
        }
        Apply(p);
    }
};

namespace {

bool OnGuiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Applies a change on the GUI thread: at once there, else handed over without waiting. Changes
// handed over while one call is still queued join that call (the latest value of each wins).
void Change(const std::shared_ptr<TProgressWndThread::State>& state,
            const std::function<void(TProgressWndThread::State::Pending&)>& change) {
    if (!QCoreApplication::instance())
        return;
    if (OnGuiThread()) {
        TProgressWndThread::State::Pending p;
        change(p);
        state->Apply(p);
        return;
    }
    {
        std::lock_guard lock(state->pendingLock);
        change(state->pending);
        if (state->applyPosted)
            return;
        state->applyPosted = true;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [state] { state->ApplyPending(); }, Qt::QueuedConnection);
}

} // namespace

TProgressWndThread::TProgressWndThread(const QString& aTitle, double aMax, bool aShowCancel)
    : state_(std::make_shared<State>()) {
    state_->title = aTitle;
    state_->showCancel = aShowCancel;
    state_->max = aMax > 0 ? aMax : 1;
    state_->pos = 0;
    if (!QCoreApplication::instance())
        return;
    if (OnGuiThread()) {
        state_->Build();
        return;
    }
    // From another thread the window is built when the GUI thread next runs its event loop;
    // the calls made meanwhile are queued behind it. Waiting here could wait for a GUI thread
    // that is itself waiting for this one.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [state = state_] { state->Build(); }, Qt::QueuedConnection);
}

TProgressWndThread::~TProgressWndThread() {
    Change(state_, [](State::Pending& p) { p.destroy = true; });
}

void TProgressWndThread::SetTitle(const QString& aTitle) {
    Change(state_, [&aTitle](State::Pending& p) { p.title = aTitle; });
}

void TProgressWndThread::SetText(const QString& aText) {
    Change(state_, [&aText](State::Pending& p) { p.text = aText; });
}

void TProgressWndThread::SetMax(double aMax) {
    state_->max = aMax > 0 ? aMax : 1;
    UpdateBar(true);
}

void TProgressWndThread::Restart(const QString& aTitle, double aMax) {
    if (OnGuiThread() && !state_->wnd)
        return;
    if (aMax > 0)
        state_->max = aMax;
    state_->pos = 0;
    state_->cancelled = false;
    Change(state_, [&aTitle](State::Pending& p) {
        p.restart = true;
        p.title = aTitle;
        p.text = aTitle;
    });
    UpdateBar(true);
}

void TProgressWndThread::SetPosition(double aValue, const QString& aText) {
    state_->pos = aValue;
    if (!aText.isEmpty())
        SetText(aText);
    UpdateBar(aValue >= state_->max.load());
}

void TProgressWndThread::StepBy(double aDelta, const QString& aText) {
    SetPosition(state_->pos.load() + aDelta, aText);
}

void TProgressWndThread::StepIt(const QString& aText) {
    StepBy(1, aText);
}

bool TProgressWndThread::Cancelled() const {
    return state_->cancelled;
}

double TProgressWndThread::Position() const {
    return state_->pos;
}

QWidget* TProgressWndThread::Window() const {
    return state_->wnd.data();
}

void TProgressWndThread::UpdateBar(bool force) {
    const bool onGui = OnGuiThread();
    // The window of another thread's object may still be on its way: the value goes with it.
    if (onGui && !state_->wnd)
        return;
    const long long now = NowMs();
    if (!force && now - lastSendTick_ < ThrottleMs)
        return;
    lastSendTick_ = now;
    const double ratio = state_->pos.load() * BarRange / state_->max.load();
    // The bar takes only its own range; anything else (a NaN too) is clamped.
    const double v = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, double(BarRange));
    const int value = Round(v);
    Change(state_, [value](State::Pending& p) { p.bar = value; });
    // The GUI thread is busy with the caller's work: the window repaints alone, and no input
    // reaches the other windows in the middle of that work.
    if (onGui && state_->wnd)
        state_->wnd->repaint();
}

} // namespace lumora::common
