#pragma once
// The panel table's cell editing: the Target and Fluorochrome cells are edited in a suggest edit
// that lists matching CD antigens or dyes under the cell while the user types; the keyboard stays
// in the cell (Down and Up move through the list, Enter or a click takes the suggestion and ends
// the edit). The other cells get the plain editor.
#include "common/gui/suggest_edit.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

namespace lumora::app {

class TPanelCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The suggestions for a column and the text typed so far.
    using SuggestionSource = std::function<QStringList(int column, const QString& text)>;

    TPanelCellDelegate(SuggestionSource source, QObject* parent = nullptr);

    // The height of one suggestion line when the editor's grid has no header to take it from.
    void SetLineHeight(double height) { lineHeight_ = height; }
    // The open suggest edit; null while no Target or Fluorochrome cell is being edited.
    common::TSuggestEdit* Find() const { return find_.data(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // At most this many lines of suggestions show at a time.
    static constexpr int kVisibleLines = 10;
    // The suggestion list is at least this wide.
    static constexpr int kListWidth = 280;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    SuggestionSource source_;
    double lineHeight_ = 20;
    mutable QPointer<common::TSuggestEdit> find_;
};

} // namespace lumora::app
