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
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <cmath>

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
};

namespace {

bool OnGuiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs work on the GUI thread and waits for it; runs it at once on the GUI thread.
void OnGui(const std::shared_ptr<TProgressWndThread::State>& state,
           std::function<void(TProgressWndThread::State&)> work) {
    if (!QCoreApplication::instance())
        return;
    if (OnGuiThread()) {
        work(*state);
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [state, work] { work(*state); },
        Qt::BlockingQueuedConnection);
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
    // From another thread: wait at most five seconds; a window built later still appears and
    // is removed by the destructor.
    auto ready = std::make_shared<QSemaphore>(0);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state = state_, ready] {
            state->Build();
            ready->release();
        },
        Qt::QueuedConnection);
    ready->tryAcquire(1, ReadyTimeoutMs);
}

TProgressWndThread::~TProgressWndThread() {
    OnGui(state_, [](State& s) { s.Destroy(); });
}

void TProgressWndThread::SetTitle(const QString& aTitle) {
    OnGui(state_, [aTitle](State& s) {
        if (s.wnd)
            s.wnd->setWindowTitle(aTitle);
    });
}

void TProgressWndThread::SetText(const QString& aText) {
    OnGui(state_, [aText](State& s) {
        if (s.label)
            s.label->setText(aText);
    });
}

void TProgressWndThread::SetMax(double aMax) {
    state_->max = aMax > 0 ? aMax : 1;
    UpdateBar(true);
}

void TProgressWndThread::Restart(const QString& aTitle, double aMax) {
    OnGui(state_, [aTitle, aMax](State& s) {
        if (!s.wnd)
            return;
        s.wnd->setWindowTitle(aTitle);
        if (s.label)
            s.label->setText(aTitle);
        if (aMax > 0)
            s.max = aMax;
        s.pos = 0;
        s.cancelled = false;
        if (s.button) {
            s.button->setEnabled(true);
            s.button->setText(QStringLiteral("Cancel"));
        }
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
    const long long now = NowMs();
    if (!force && now - lastSendTick_ < ThrottleMs)
        return;
    const double ratio = state_->pos.load() * BarRange / state_->max.load();
    bool sent = false;
    OnGui(state_, [&sent, ratio](State& s) {
        if (!s.bar)
            return;
        // The bar takes only its own range; anything else (a NaN too) is clamped.
        const double v = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, double(BarRange));
        s.bar->setValue(Round(v));
        sent = true;
    });
    if (!sent)
        return;
    lastSendTick_ = now;
    if (OnGuiThread())
        QCoreApplication::processEvents();
}

} // namespace lumora::common
