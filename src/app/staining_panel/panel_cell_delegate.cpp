#include "app/staining_panel/panel_cell_delegate.h"

#include "app/staining_panel/panel_columns.h"
#include "common/gui/suggest_edit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace lumora::app {

TPanelCellDelegate::TPanelCellDelegate(SuggestionSource source, QObject* parent)
    : QStyledItemDelegate(parent), source_(std::move(source)) {
    // The view frees a closed editor later; for the panel the edit has ended now.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this] { find_.clear(); });
}

QWidget* TPanelCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const int column = index.column();
    if (column != TargetColumn && column != DyeColumn)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = new common::TSuggestEdit(parent);
    edit->setObjectName(QStringLiteral("PanelSuggestEdit"));
    edit->setFrame(false);
    edit->ListBox()->setToolTip(
        QStringLiteral("Suggestions for the cell being edited - pick one to fill it in"));
    edit->DropDownCount = kVisibleLines;
    // One line of the list is as high as the grid's header is now.
    const auto* view = parent ? qobject_cast<const QTableView*>(parent->parentWidget()) : nullptr;
    edit->ItemHeight = view != nullptr && view->horizontalHeader()->height() > 0
                           ? view->horizontalHeader()->height()
                           : lineHeight_;
    edit->DropDownWidth = std::max(kListWidth, option.rect.width());
    edit->DropDownColor = QColor(0xFF, 0xFF, 0xFF);
    edit->TextColor = QColor(0, 0, 0);
    edit->HighlightTextColor = QColor(0, 0, 0);
    edit->HighlightColor = QColor(0xFF, 0xFF, 0x00);
    edit->SelectionColor = QColor(0x00, 0xBF, 0xFF);
    // The list is filled only once the cell's own text is in place (setEditorData).
    edit->AutoDropDown = false;
    edit->OnSuggestions = [this, column](QObject*, const QString& text, QStringList& out) {
        if (source_)
            out = source_(column, text);
    };
    QPointer<common::TSuggestEdit> guard(edit);
    auto* self = const_cast<TPanelCellDelegate*>(this);
    edit->OnSelectItem = [self, guard](QObject*, const QString&, int) {
        if (!guard)
            return;
        emit self->commitData(guard.data());
        emit self->closeEditor(guard.data(), QAbstractItemDelegate::NoHint);
    };
    find_ = edit;
    return edit;
}

void TPanelCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<common::TSuggestEdit*>(editor);
    if (edit == nullptr) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString text = index.data(Qt::EditRole).toString();
    if (edit->text() != text) {
        edit->AutoDropDown = false;
        edit->setText(text);
    }
    edit->AutoDropDown = true;
    // Shown after the view has placed the editor, so that the list opens under it.
    QMetaObject::invokeMethod(
        edit,
        [edit] {
            if (edit->isVisible())
                edit->UpdateSuggestions(false);
        },
        Qt::QueuedConnection);
}

void TPanelCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    if (auto* edit = qobject_cast<common::TSuggestEdit*>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool TPanelCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* edit = qobject_cast<common::TSuggestEdit*>(object);
    if (edit != nullptr && event->type() == QEvent::KeyPress && edit->DroppedDown()) {
        // While the list is open its keys belong to the edit, not to the view's editing.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter takes a highlighted suggestion; without one it ends the edit as typed.
            if (edit->ItemIndex() >= 0)
                return false;
            edit->CloseUp();
            break;
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // A highlighted suggestion is taken before the view moves on.
            const int row = edit->ItemIndex();
            if (row >= 0 && row < edit->Suggestions().size()) {
                edit->AutoDropDown = false;
                edit->setText(edit->Suggestions()[row]);
                edit->AutoDropDown = true;
            }
            edit->CloseUp();
            break;
        }
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace lumora::app
