#include "common/gui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace lumora::common {

namespace {

// The free area of the screen that shows most of rect (the primary screen when none does).
QRect ScreenArea(const QRect& rect, const QWidget* fallback) {
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen && fallback)
        screen = fallback->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Whether the window manager has framed the window: only then is its frame known. Before the
// first show, and without a window manager, the frame is the window's own rectangle.
bool Framed(const QWidget* window) {
    return window->frameGeometry() != window->geometry();
}

QMargins FrameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// The window its owner sits in, which frames the same way; null for a window without an owner.
const QWidget* OwnerWindow(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

// Puts the window's frame at frame, whose margins are those of current: its position, and its
// size less the margins.
void SetFrame(QWidget* window, const QRect& frame, const QRect& current) {
    const QSize margins = current.size() - window->size();
    const QSize client = frame.size() - margins;
    if (client != window->size())
        window->resize(client.expandedTo(window->minimumSize()));
    window->move(frame.topLeft());
}

// The strip of anchor's window from its frame's top down to keepClear's bottom.
QRect ClearStrip(const QWidget* anchor, const QWidget* keepClear) {
    if (!keepClear || !keepClear->isVisible())
        return {};
    const QRect frame = anchor->window()->frameGeometry();
    const int bottom = keepClear->mapToGlobal(QPoint(0, keepClear->height() - 1)).y();
    return QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), bottom));
}

// The window manager frames a window only after it is shown, and no event of its own says when:
// the first event the window gets after it (a move, a paint) is the first chance to see it.
bool FramedNow(const QWidget* window, const QEvent* event) {
    return event->type() != QEvent::Show && Framed(window);
}

class ShowPlacer : public QObject {
public:
    ShowPlacer(QWidget* window, QWidget* anchor, QWidget* keepClear)
        : QObject(window), window_(window), anchor_(anchor), keepClear_(keepClear) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || !anchor_)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show) {
            Place();
            awaitingFrame_ = !Framed(window_);
        } else if (awaitingFrame_ && FramedNow(window_, event)) {
            // The first show: the frame the placing assumed, and where the window manager put
            // a window it had not framed yet, may differ from the real ones. Place it again,
            // after the event at hand (it may be a paint).
            awaitingFrame_ = false;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    placed_ = false;
                    Place();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Place() {
        const QWidget* anchorWindow = anchor_->window();
        const QRect anchor = anchorWindow->frameGeometry();
        const QRect clear = ClearStrip(anchor_, keepClear_);
        const QRect frame = ExpectedFrame(window_, anchorWindow);
        const QRect area = ScreenArea(placed_ ? frame : anchor, anchor_);
        if (area.isEmpty())
            return;
        // Where the user (or an earlier placing) left it, when that is fine.
        if (placed_ && area.contains(frame) && !frame.intersects(clear))
            return;
        SetFrame(window_, PlaceBeside(frame.size(), anchor, clear, area), frame);
        placed_ = true;
    }

    QWidget* window_;
    QPointer<QWidget> anchor_;
    QPointer<QWidget> keepClear_;
    bool placed_ = false;
    bool awaitingFrame_ = false;
};

// Moves the window on the screen once, as soon as its frame is known, unless its size was set
// anew meanwhile (whoever did that chose the size).
class FramedMover : public QObject {
public:
    explicit FramedMover(QWidget* window)
        : QObject(window), window_(window), size_(window->size()) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && FramedNow(window_, event)) {
            window_->removeEventFilter(this);
            // After the event at hand (it may be a paint).
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (window_->size() == size_)
                        MoveOnScreen(window_);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
    QSize size_;
};

} // namespace

QRect KeepInside(const QRect& frame, const QRect& area) {
    if (area.isEmpty())
        return frame;
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    return r;
}

QRect PlaceBeside(const QSize& frameSize, const QRect& anchor, const QRect& keepClear,
                  const QRect& area) {
    const QSize size = frameSize.boundedTo(area.size());
    const int top = std::clamp(anchor.top(), area.top(), area.bottom() - size.height() + 1);
    if (anchor.right() + size.width() <= area.right())
        return QRect(QPoint(anchor.right() + 1, top), size);
    if (anchor.left() - size.width() >= area.left())
        return QRect(QPoint(anchor.left() - size.width(), top), size);
    // No room beside it: over the main window's lower right, below what must stay in view.
    const int clearBottom = keepClear.isEmpty() ? area.top() : keepClear.bottom() + 1;
    const int lowest = std::clamp(clearBottom, area.top(), area.bottom());
    const int height = std::min(size.height(), area.bottom() - lowest + 1);
    const int y = std::max(lowest, area.bottom() - height + 1);
    return QRect(QPoint(area.right() - size.width() + 1, y), QSize(size.width(), height));
}

QRect ExpectedFrame(const QWidget* window, const QWidget* framedStandIn) {
    // Placed by its bare rectangle, a window would reach one title bar past where it was meant
    // to end.
    if (Framed(window) || !framedStandIn || !Framed(framedStandIn))
        return window->frameGeometry();
    return window->geometry().marginsAdded(FrameMargins(framedStandIn));
}

void MoveOnScreen(QWidget* window) {
    const QRect frame = ExpectedFrame(window, OwnerWindow(window));
    const QRect area = ScreenArea(frame, window);
    if (!area.isEmpty())
        SetFrame(window, KeepInside(frame, area), frame);
}

void MoveOnScreenOnceFramed(QWidget* window) {
    if (Framed(window))
        MoveOnScreen(window);
    else
        new FramedMover(window);
}

void PlaceBesideOnEveryShow(QWidget* window, QWidget* anchor, QWidget* keepClear) {
    new ShowPlacer(window, anchor, keepClear);
}

} // namespace lumora::common
