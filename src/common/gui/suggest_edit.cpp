/*
 * Adds a hand-drawn suggestion list to a line edit. Each text change goes through
 * EditChangeTracking to UpdateSuggestions, which asks the OnSuggestions callback for candidates
 * and filters them by Filter and CaseSensitive. ShowSuggestions passes the candidates and the
 * typed text to TSuggestListBox, which paints each item with its matches highlighted. The list
 * sits in a plain child widget, moved onto the window when the edit has one, so it never takes
 * focus: keys stay with the edit and HandleKey steers the list, while an application-wide event
 * filter, installed only while the list is shown, closes it on clicks elsewhere.
 */
#include "common/gui/suggest_edit.h"

#include <QApplication>

#include "common/rounding.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace lumora::common {

namespace {

// Gap in pixels between an item's edges and its text.
constexpr double kTextMargin = 4;
// Width of the scroll indicator at the list's right edge. When the indicator is shown, the text
// stops this much earlier.
constexpr double kIndicatorWidth = 4;

// Lowercases with the default locale. Both sides of a comparison go through it when matching
// ignores case.
QString LowerForMatch(const QString& s) {
    return QLocale().toLower(s);
}

} // namespace

// ---------------------------------------------------------------------------- list box

TSuggestListBox::TSuggestListBox(TSuggestEdit* edit, QWidget* parent)
    : QWidget(parent), edit_(edit) {
    // No focus, so typing stays in the edit while the list is clicked or scrolled. Mouse tracking
    // gives move events without a button held, for the hot item.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TSuggestListBox::VisibleCount() const {
    if (itemHeight_ <= 0)
        return 0;
    // A partly visible item at the bottom is not counted, but there is at least 1. A height of 100
    // with items 18 high gives trunc(5.56) = 5; a height of 10 gives 1.
    return std::max(1, static_cast<int>(std::trunc(height() / itemHeight_)));
}

void TSuggestListBox::SetItems(const QStringList& items, const QString& pattern) {
    items_ = items;
    pattern_ = pattern;
    // Old indexes refer to the old list, so selection, hot item and scrolling start again.
    itemIndex_ = -1;
    hotIndex_ = -1;
    topIndex_ = 0;
    update();
}

void TSuggestListBox::SetItemIndex(int index) {
    // -1 means no item is chosen. With 4 items, 10 becomes 3.
    index = std::clamp(index, -1, Count() - 1);
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    MakeVisible(index);
    update();
}

void TSuggestListBox::SetTopIndex(int index) {
    // The last screen stays full: with 20 items and 5 visible, the top can be at most 15.
    index = std::clamp(index, 0, std::max(0, Count() - VisibleCount()));
    if (index == topIndex_)
        return;
    topIndex_ = index;
    update();
}

void TSuggestListBox::MakeVisible(int index) {
    if (index < 0)
        return;
    // Scrolls as little as needed. With top 0 and 5 visible, index 7 puts the top at 3.
    if (index < topIndex_)
        SetTopIndex(index);
    else if (index > topIndex_ + VisibleCount() - 1)
        SetTopIndex(index - VisibleCount() + 1);
}

QRectF TSuggestListBox::ItemRect(int index) const {
    // Relative to the first visible item, so items above it get a negative top.
    const double top = (index - topIndex_) * itemHeight_;
    return QRectF(0, top, width(), itemHeight_);
}

int TSuggestListBox::IndexAt(double y) const {
    if (itemHeight_ <= 0)
        return -1;
    // With items 18 high and top 2, y = 40 gives 2 + trunc(2.2) = 4.
    const int i = topIndex_ + static_cast<int>(std::trunc(y / itemHeight_));
    return i >= 0 && i < Count() ? i : -1;
}

void TSuggestListBox::SetHotIndex(int index) {
    if (index == hotIndex_)
        return;
    hotIndex_ = index;
    update();
}

void TSuggestListBox::mouseMoveEvent(QMouseEvent* event) {
    SetHotIndex(IndexAt(event->position().y()));
}

void TSuggestListBox::leaveEvent(QEvent*) {
    SetHotIndex(-1);
}

void TSuggestListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int i = IndexAt(event->position().y());
    // A left click on an item accepts it at once. The list takes no focus, so the edit keeps the
    // keyboard.
    if (i >= 0 && edit_)
        edit_->AcceptItem(i);
}

void TSuggestListBox::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Only the direction counts: each wheel event moves 3 items, and turning it away from the user
    // (positive delta) scrolls toward the top.
    const int sign = (delta > 0) - (delta < 0);
    SetTopIndex(topIndex_ - 3 * sign);
    event->accept();
}

void TSuggestListBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor background = edit_ ? edit_->DropDownColor : QColor(Qt::white);
    p.fillRect(rect(), background);
    // Paints only the items that fit, from topIndex_ down.
    const int last = std::min(Count() - 1, topIndex_ + VisibleCount() - 1);
    for (int i = topIndex_; i <= last; ++i)
        DrawItem(p, ItemRect(i), i);
    p.setRenderHint(QPainter::Antialiasing);
    if (ShowsScrollIndicator() && Count() > 0) {
        const double h = height();
        const QRectF track(width() - kIndicatorWidth, 0, kIndicatorWidth, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 0x20));
        p.drawRoundedRect(track, 2, 2);
        // With 20 items, 5 visible, a height of 100 and top 10, the thumb starts at 50 and is 25
        // long. It is never shorter than 8 pixels.
        const double thumbTop = h * topIndex_ / Count();
        const double thumbLength = std::max(8.0, h * VisibleCount() / Count());
        p.setBrush(QColor(0, 0, 0, 0x60));
        p.drawRoundedRect(QRectF(track.left(), thumbTop, kIndicatorWidth, thumbLength), 2, 2);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(edit_ ? edit_->BorderColor : QColor(0x80, 0x80, 0x80), 1));
    // Inset by half a pixel so the 1-pixel border falls on whole pixels.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TSuggestListBox::DrawItem(QPainter& p, const QRectF& r, int index) {
    QColor back = edit_ ? edit_->DropDownColor : QColor(Qt::white);
    if (index == itemIndex_ && edit_)
        back = edit_->SelectionColor;
    else if (index == hotIndex_ && edit_)
        back = edit_->HotColor;
    p.fillRect(r, back);

    const QString text = items_[index];
    double pen = r.left() + kTextMargin;
    // The text stops kTextMargin short of the right edge, and short of the indicator as well when
    // the indicator is drawn.
    double limit = r.right() - kTextMargin - (ShowsScrollIndicator() ? kIndicatorWidth : 0);
    const bool caseSensitive = edit_ && edit_->CaseSensitive;
    const bool bold = edit_ && edit_->HighlightBold;
    const QColor plainColor = edit_ ? edit_->TextColor : QColor(Qt::black);
    const QColor markColor = edit_ ? edit_->HighlightTextColor : QColor(Qt::black);

    auto piece = [&](const QString& s, bool highlighted) {
        if (s.isEmpty() || pen >= limit)
            return;
        QFont f = font();
        f.setBold(highlighted && bold);
        p.setFont(f);
        const double w = QFontMetricsF(f).horizontalAdvance(s);
        // The box ends at limit, 1 pixel beyond the text's advance. Text is clipped to the box, so
        // a long item is cut at the limit.
        const QRectF box(pen, r.top(), std::min(pen + w + 1, limit) - pen, r.height());
        if (highlighted && edit_) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(edit_->HighlightColor);
            p.drawRoundedRect(box.adjusted(0, 1, 0, -1), 2, 2);
            p.restore();
        }
        p.setPen(highlighted ? markColor : plainColor);
        p.save();
        p.setClipRect(box);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
        p.restore();
        // The pen moves by the full width even when clipped. Later pieces then start at or past
        // the limit and are skipped.
        pen += w;
    };

    if (pattern_.isEmpty()) {
        piece(text, false);
        return;
    }
    // Matches are found in the lowered copies, but the pieces are cut from the item's own text, so
    // it shows in its own case.
    const QString hay = caseSensitive ? text : LowerForMatch(text);
    const QString needle = caseSensitive ? pattern_ : LowerForMatch(pattern_);
    const qsizetype n = pattern_.size();
    qsizetype from = 0;
    while (true) {
        // Matches are taken from left to right without overlapping. The pattern "aa" in "aaa"
        // highlights only the first two letters.
        const qsizetype at = needle.isEmpty() ? -1 : hay.indexOf(needle, from);
        if (at < 0)
            break;
        piece(text.mid(from, at - from), false);
        piece(text.mid(at, n), true);
        from = at + n;
    }
    piece(text.mid(from), false);
}

// ---------------------------------------------------------------------------- edit

TSuggestEdit::TSuggestEdit(QWidget* parent) : QLineEdit(parent) {
    // Starts as a child of the edit. SizePopup moves it onto the window so it can reach past the
    // edit's bounds.
    popup_ = new QWidget(this);
    popup_->setObjectName(QStringLiteral("SuggestPopup"));
    popup_->setFocusPolicy(Qt::NoFocus);
    popup_->hide();
    // The list keeps the edit for its colours and for AcceptItem.
    list_ = new TSuggestListBox(this, popup_);
    list_->setObjectName(QStringLiteral("SuggestList"));
    connect(this, &QLineEdit::textChanged, this, [this] { EditChangeTracking(); });
}

TSuggestEdit::~TSuggestEdit() {
    // The filter may still be installed if the list is open when the edit goes.
    qApp->removeEventFilter(this);
    // The drop-down may live on the window; it goes with the edit.
    if (popup_) {
        popup_->hide();
        delete popup_.data();
    }
}

bool TSuggestEdit::DroppedDown() const {
    return popup_ && popup_->isVisible();
}

void TSuggestEdit::SetDroppedDown(bool value) {
    if (value)
        DropDown();
    else
        CloseUp();
}

int TSuggestEdit::ItemIndex() const {
    return list_->ItemIndex();
}

void TSuggestEdit::SetItemIndex(int index) {
    list_->SetItemIndex(index);
}

double TSuggestEdit::EffectiveItemHeight() const {
    if (ItemHeight > 0)
        return ItemHeight;
    const int fontSize = QFontInfo(font()).pixelSize();
    // When ItemHeight is 0 or less, the height comes from the font. A 12-pixel font gives
    // round(22.8) = 23; never less than 18.
    return std::max(18, common::Round(fontSize * 1.9));
}

void TSuggestEdit::UpdateSuggestions(bool force) {
    // Below MinChars the list closes and its items are cleared. force, which the Down key uses,
    // ignores MinChars.
    if (!force && text().size() < MinChars) {
        suggestions_.clear();
        CloseUp();
        return;
    }
    ShowSuggestions(GetSuggestions(text()));
}

QStringList TSuggestEdit::GetSuggestions(const QString& searchText) {
    QStringList items;
    // The callback fills items. Without one there are no suggestions.
    if (OnSuggestions)
        OnSuggestions(this, searchText, items);
    // With sfNone the callback's list is kept as it is.
    if (Filter != TSuggestFilter::sfNone) {
        QStringList kept;
        for (const QString& item : items)
            if (MatchesFilter(item, searchText))
                kept << item;
        items = kept;
    }
    return items;
}

bool TSuggestEdit::MatchesFilter(const QString& item, const QString& searchText) const {
    // An empty search text matches every item.
    if (searchText.isEmpty())
        return true;
    const QString a = CaseSensitive ? item : LowerForMatch(item);
    const QString s = CaseSensitive ? searchText : LowerForMatch(searchText);
    switch (Filter) {
    case TSuggestFilter::sfContains:
        return a.contains(s);
    case TSuggestFilter::sfStartsWith:
        return a.startsWith(s);
    case TSuggestFilter::sfNone:
        break;
    }
    return true;
}

void TSuggestEdit::ShowSuggestions(const QStringList& items) {
    suggestions_ = items;
    // The typed text becomes the pattern that DrawItem highlights.
    list_->SetItems(items, text());
    if (!items.isEmpty()) {
        // With SelectFirst the first item is chosen, so Enter takes it.
        if (SelectFirst)
            list_->SetItemIndex(0);
        DropDown();
    } else {
        CloseUp();
    }
}

void TSuggestEdit::SizePopup() {
    list_->SetItemHeight(EffectiveItemHeight());
    list_->setFont(font());
    const int rows = std::max(DropDownCount, 1);
    // At least 1, so an empty list still gets one line's height.
    const int n = std::max(int(suggestions_.size()), 1);
    const double w = DropDownWidth > 0 ? DropDownWidth : width();
    const double itemHeight = list_->ItemHeight();
    // With DropDownCount 8 and 3 suggestions, 3 lines.
    int lines = std::min(rows, n);
    QWidget* host = window();
    // As a child of the edit the list would be clipped to the edit's rectangle; on the window it
    // is not.
    if (popup_->parentWidget() != host && host != this) {
        popup_->setParent(host);
        popup_->setFocusPolicy(Qt::NoFocus);
    }
    // The list's corner is the edit's bottom-left, in the host's coordinates.
    QPoint at = host == this ? QPoint(0, height()) : mapTo(host, QPoint(0, height()));
    if (host != this && itemHeight > 0) {
        // The list lives inside the window: it opens upwards when there is more room above the
        // edit than below, and shows no more lines than fit.
        const int top = mapTo(host, QPoint(0, 0)).y();
        const double below = host->height() - at.y();
        const double above = top;
        // Opens upward only when the lines do not fit below and there is more room above. In a
        // window 600 high, with the edit's top at 500 and a height of 20: below is 80, above is
        // 500. Eight lines of 23 (184) open upward; fit is 21, so all 8 show from y = 316.
        const bool up = lines * itemHeight > below && above > below;
        const int fit = static_cast<int>(std::floor((up ? above : below) / itemHeight));
        lines = std::max(1, std::min(lines, fit));
        if (up)
            at.setY(top - static_cast<int>(std::ceil(lines * itemHeight)));
        // Moved left so the right edge stays inside the window, but never past its left edge.
        at.setX(std::max(0, std::min(at.x(), host->width() - static_cast<int>(std::ceil(w)))));
    }
    const double h = lines * itemHeight;
    popup_->setGeometry(at.x(), at.y(), static_cast<int>(std::ceil(w)),
                        static_cast<int>(std::ceil(h)));
    list_->setGeometry(0, 0, popup_->width(), popup_->height());
}

void TSuggestEdit::DropDown() {
    if (suggestions_.isEmpty())
        return;
    // Sized again even when already shown, because the number of suggestions may have changed.
    SizePopup();
    if (!popup_->isVisible()) {
        // OnDropDown fires only when the list goes from hidden to shown.
        if (OnDropDown)
            OnDropDown(this);
        popup_->show();
        popup_->raise();
        // The list takes no keyboard and no mouse grab, so clicks elsewhere (on a button that
        // takes no focus, on the chart) are watched to close it, as a drop-down closes.
        qApp->installEventFilter(this);
    }
    list_->update();
}

void TSuggestEdit::CloseUp() {
    // Removed on every close, also when the list was already hidden.
    qApp->removeEventFilter(this);
    if (popup_ && popup_->isVisible()) {
        popup_->hide();
        // OnCloseUp fires only when a shown list is hidden.
        PopupClosed();
    }
}

void TSuggestEdit::PopupClosed() {
    if (OnCloseUp)
        OnCloseUp(this);
}

void TSuggestEdit::AcceptItem(int index) {
    if (index < 0 || index >= suggestions_.size())
        return;
    // updating_ keeps the textChanged from setText from clearing selectedIndex_ or reopening the
    // list. The flag is cleared again if setText throws.
    updating_ = true;
    try {
        setText(suggestions_[index]);
        deselect();
        setCursorPosition(text().size());
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
    // Recorded after the text is set. The next typed change sets it back to -1.
    selectedIndex_ = index;
    CloseUp();
    // The list is already closed when OnSelectItem runs.
    DoSelectItem(index);
}

void TSuggestEdit::DoSelectItem(int index) {
    if (OnSelectItem)
        OnSelectItem(this, text(), index);
}

void TSuggestEdit::EditChangeTracking() {
    if (!updating_) {
        selectedIndex_ = -1;
        if (AutoDropDown)
            UpdateSuggestions(false);
    }
    // Runs for every text change, also those made by AcceptItem.
    if (OnChangeTracking)
        OnChangeTracking(this);
}

bool TSuggestEdit::HandleKey(int key) {
    const bool open = DroppedDown();
    const int row = list_->ItemIndex();
    switch (key) {
    case Qt::Key_Tab:
        if (open) {
            // Tab accepts the chosen item or just closes the list. It returns false, so the focus
            // still moves on.
            if (row >= 0)
                AcceptItem(row);
            else
                CloseUp();
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!open)
            return false;
        int r = row;
        // With nothing chosen, Enter takes the first item when SelectFirst is set.
        if (r == -1 && SelectFirst && list_->Count() > 0)
            r = 0;
        if (r >= 0) {
            AcceptItem(r);
            // true consumes Enter. Otherwise the line edit handles it as usual.
            return true;
        }
        CloseUp();
        return false;
    }
    case Qt::Key_Escape:
        if (!open)
            return false;
        CloseUp();
        return true;
    case Qt::Key_PageUp:
        if (!open)
            return false;
        // From item 10 with 5 visible, Page Up goes to 6. With nothing chosen it goes to 0.
        list_->SetItemIndex(std::max(0, std::max(row, 0) - list_->VisibleCount() + 1));
        return true;
    case Qt::Key_PageDown:
        if (!open)
            return false;
        // From item 2 with 5 visible and 20 items, Page Down goes to 6, never past the last item.
        list_->SetItemIndex(
            std::min(list_->Count() - 1, std::max(row, 0) + list_->VisibleCount() - 1));
        return true;
    case Qt::Key_Up:
        if (!open)
            return false;
        // Up from the first item leaves no item chosen.
        list_->SetItemIndex(row <= 0 ? -1 : row - 1);
        return true;
    case Qt::Key_Down:
        if (open) {
            // Down stops at the last item.
            if (row < list_->Count() - 1)
                list_->SetItemIndex(row + 1);
        } else {
            // Down on a closed list opens it whatever MinChars says, and chooses the first item.
            UpdateSuggestions(true);
            if (DroppedDown() && list_->ItemIndex() < 0)
                list_->SetItemIndex(0);
        }
        return true;
    default:
        return false;
    }
}

bool TSuggestEdit::event(QEvent* e) {
    // Tab never reaches keyPressEvent: the focus chain takes it first.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Ctrl+Tab and Alt+Tab are left alone. HandleKey's result is ignored, and the event still
        // goes to QLineEdit so the focus moves.
        if (k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            HandleKey(Qt::Key_Tab);
    }
    return QLineEdit::event(e);
}

bool TSuggestEdit::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::TouchBegin: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !DroppedDown())
            break;
        const bool inside =
            widget == this || (popup_ && (widget == popup_.data() || popup_->isAncestorOf(widget)));
        if (!inside)
            CloseUp(); // the click itself goes on to its target
        break;
    }
    default:
        break;
    }
    // Nothing is filtered out; the filter only watches.
    return QLineEdit::eventFilter(watched, e);
}

void TSuggestEdit::keyPressEvent(QKeyEvent* e) {
    // Tab is left out here because event has already handled it.
    if (e->key() != Qt::Key_Tab && HandleKey(e->key())) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TSuggestEdit::focusOutEvent(QFocusEvent* e) {
    // The list takes no focus, so clicking an item does not bring this about.
    CloseUp();
    QLineEdit::focusOutEvent(e);
}

} // namespace lumora::common
