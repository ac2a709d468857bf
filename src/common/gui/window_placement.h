#pragma once
// Where windows of their own (dictionaries, snapshots, matrices) appear: wholly on the screen,
// and beside the main window where there is room, never over the part of it the user works
// with (its top bar). The rectangle functions are pure (frame rectangles in screen
// coordinates); the widget functions apply them to real windows. Main thread only.
#include <QRect>
#include <QSize>

class QWidget;

namespace lumora::common {

// The frame moved inside area, and made smaller where it is larger than area.
QRect KeepInside(const QRect& frame, const QRect& area);

// The frame rectangle of the given size beside anchor within area: to the right of anchor when
// it fits there, else to the left; when neither fits, at the bottom right of area but never
// above the bottom of keepClear (an empty keepClear: anywhere), made smaller when it cannot fit
// below it. The result always lies inside area.
QRect PlaceBeside(const QSize& frameSize, const QRect& anchor, const QRect& keepClear,
                  const QRect& area);

// The window's frame rectangle. Until the window manager has framed the window (before its first
// show), the margins of framedStandIn stand in for its own when that window is framed: the same
// window manager frames both.
QRect ExpectedFrame(const QWidget* window, const QWidget* framedStandIn);

// Moves (and shrinks) a window so that its frame lies on its screen's free area (its expected
// frame before the first show, with its owner's window as the stand-in).
void MoveOnScreen(QWidget* window);
// The same as soon as the window manager has framed the window (right away when it has): a
// window sized to the screen before its first show is one title bar taller than the screen. A
// window resized after this call keeps the size it was given.
void MoveOnScreenOnceFramed(QWidget* window);

// From now on, every time window is shown it is placed beside anchor's window (see
// PlaceBeside), keeping clear the strip of anchor's window from its top down to the bottom of
// keepClear (null: nothing to keep clear) -- unless the user has put it somewhere that is
// already on the screen and clear of that strip. Until window has been framed, the anchor's
// frame margins stand in for its own, and it is placed again once its own are known. window must
// be a window; the placing ends with it.
void PlaceBesideOnEveryShow(QWidget* window, QWidget* anchor, QWidget* keepClear);

} // namespace lumora::common
