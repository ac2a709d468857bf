#pragma once
// A single-line edit that shows a drop-down list of suggestions while the user types. The owner
// supplies the suggestions through OnSuggestions; the list highlights every occurrence of the
// typed text and the user picks a row with the mouse or the keyboard. The drop-down is a child
// overlay of the edit's window, so it never takes the keyboard from the edit.
#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace lumora::common {

enum class TSuggestFilter { sfNone, sfContains, sfStartsWith };

class TSuggestEdit;

class TSuggestListBox : public QWidget {
    Q_OBJECT
public:
    explicit TSuggestListBox(TSuggestEdit* edit, QWidget* parent = nullptr);

    const QStringList& Items() const { return items_; }
    const QString& Pattern() const { return pattern_; }
    int Count() const { return int(items_.size()); }
    int VisibleCount() const;
    // New items and pattern: no highlighted or hot row, back at the top.
    void SetItems(const QStringList& items, const QString& pattern);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index); // clamped to -1 .. Count() - 1
    int HotIndex() const { return hotIndex_; }
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index); // clamped to 0 .. Count() - VisibleCount()
    double ItemHeight() const { return itemHeight_; }
    void SetItemHeight(double h) { itemHeight_ = h; }
    void MakeVisible(int index);
    QRectF ItemRect(int index) const;
    int IndexAt(double y) const;
    bool ShowsScrollIndicator() const { return Count() > VisibleCount(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    virtual void DrawItem(QPainter& painter, const QRectF& rect, int index);

private:
    void SetHotIndex(int index);

    TSuggestEdit* edit_ = nullptr;
    QStringList items_;
    QString pattern_;
    int itemIndex_ = -1;
    int hotIndex_ = -1;
    int topIndex_ = 0;
    double itemHeight_ = 20;
};

class TSuggestEdit : public QLineEdit {
    Q_OBJECT
public:
    using TSuggestionsEvent =
        std::function<void(QObject* sender, const QString& searchText, QStringList& suggestions)>;
    using TSuggestSelectEvent =
        std::function<void(QObject* sender, const QString& text, int index)>;
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TSuggestEdit(QWidget* parent = nullptr);
    ~TSuggestEdit() override;

    // Asks for suggestions of the current text and shows them; without force a text shorter than
    // MinChars closes the list instead.
    void UpdateSuggestions(bool force);
    void ShowSuggestions(const QStringList& items);
    void DropDown();
    void CloseUp();
    // Puts suggestion index into the edit and reports it through OnSelectItem.
    void AcceptItem(int index);

    bool DroppedDown() const;
    void SetDroppedDown(bool value);
    const QStringList& Suggestions() const { return suggestions_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    TSuggestListBox* ListBox() const { return list_; }
    QWidget* Popup() const { return popup_; }
    // The row height of the list: ItemHeight when positive, else 1.9 x the font size, at least 18.
    double EffectiveItemHeight() const;

    int DropDownCount = 8;
    double DropDownWidth = 0;
    double ItemHeight = 0;
    int MinChars = 1;
    bool AutoDropDown = true;
    bool SelectFirst = false;
    TSuggestFilter Filter = TSuggestFilter::sfNone;
    bool CaseSensitive = false;
    bool HighlightBold = false;
    QColor DropDownColor{0xFF, 0xFF, 0xFF};
    QColor TextColor{0, 0, 0};
    QColor HighlightColor{0xFF, 0xF1, 0x76};
    QColor HighlightTextColor{0, 0, 0};
    QColor SelectionColor{0xE8, 0xF0, 0xFE};
    QColor HotColor{0xF1, 0xF3, 0xF4};
    QColor BorderColor{0xB0, 0xB0, 0xB0};

    TSuggestionsEvent OnSuggestions;
    TSuggestSelectEvent OnSelectItem;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnChangeTracking;

protected:
    virtual QStringList GetSuggestions(const QString& searchText);
    virtual void DoSelectItem(int index);
    virtual bool MatchesFilter(const QString& item, const QString& searchText) const;

    bool event(QEvent* event) override;
    // While the list is open: a mouse press anywhere outside the list and the edit closes it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // True when the key was used up.
    bool HandleKey(int key);
    void EditChangeTracking();
    void SizePopup();
    void PopupClosed();

    QPointer<QWidget> popup_;
    TSuggestListBox* list_ = nullptr;
    QStringList suggestions_;
    bool updating_ = false;
    int selectedIndex_ = -1;
};

} // namespace lumora::common
