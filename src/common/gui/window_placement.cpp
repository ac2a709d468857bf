#include "common/gui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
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

// The window's frame; before the first show the frame's margins are not known yet and the
// window's own rectangle stands in for it.
QRect FrameOf(const QWidget* window) {
    return window->frameGeometry();
}

// Puts the window's frame at frame: its position, and its size less the frame's margins.
void SetFrame(QWidget* window, const QRect& frame) {
    const QRect current = FrameOf(window);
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
    const QRect frame = FrameOf(anchor->window());
    const int bottom = keepClear->mapToGlobal(QPoint(0, keepClear->height() - 1)).y();
    return QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), bottom));
}

class ShowPlacer : public QObject {
public:
    ShowPlacer(QWidget* window, QWidget* anchor, QWidget* keepClear)
        : QObject(window), window_(window), anchor_(anchor), keepClear_(keepClear) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && anchor_)
            Place();
        return QObject::eventFilter(watched, event);
    }

private:
    void Place() {
        const QRect anchor = FrameOf(anchor_->window());
        const QRect clear = ClearStrip(anchor_, keepClear_);
        const QRect frame = FrameOf(window_);
        const QRect area = ScreenArea(placed_ ? frame : anchor, anchor_);
        if (area.isEmpty())
            return;
        // Where the user (or an earlier placing) left it, when that is fine.
        if (placed_ && area.contains(frame) && !frame.intersects(clear))
            return;
        SetFrame(window_, PlaceBeside(frame.size(), anchor, clear, area));
        placed_ = true;
    }

    QWidget* window_;
    QPointer<QWidget> anchor_;
    QPointer<QWidget> keepClear_;
    bool placed_ = false;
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

void MoveOnScreen(QWidget* window) {
    const QRect frame = FrameOf(window);
    const QRect area = ScreenArea(frame, window);
    if (!area.isEmpty())
        SetFrame(window, KeepInside(frame, area));
}

void PlaceBesideOnEveryShow(QWidget* window, QWidget* anchor, QWidget* keepClear) {
    new ShowPlacer(window, anchor, keepClear);
}

} // namespace lumora::common
