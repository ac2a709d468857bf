/*
 * Provides an editable list of excitation wavelengths that raises Changed once per choice of the
 * user, not once per keystroke. A key press in the text sets typing_; while it is set, every text
 * change restarts a single-shot timer. The timer, editingFinished or picking an item then ends the
 * typing through ReportTyped. Changes made while typing_ is not set are reported at once, and
 * loading or editing the list happens under signal blockers. The list is kept in the settings'
 * QZLasers section as one comma-separated WLs value.
 */
#include "app/panels/wavelength_box.h"

#include "common/common_helpers.h"
#include "common/gui/ui_services.h"
#include "common/ini_file.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <utility>

namespace lumora::app {

WavelengthBox::WavelengthBox(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("wls"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert); // Add WL decides what joins the list
    setMaxVisibleItems(16);
    // These items stay until LoadLaserList finds a saved list.
    addItems({"349", "405", "445", "488", "532", "561", "594", "640", "785"});
    setCurrentIndex(0);
    setToolTip("Excitation wavelength, in nm, that the table and the spectra are read at");
    typingPause_.setSingleShot(true);
    typingPause_.setInterval(kTypingPauseMs);
    connect(&typingPause_, &QTimer::timeout, this, [this] { ReportTyped(); });
    // Keys typed into the text are seen before the text changes (with the inline completion
    // that follows them); the changes of typing wait until it is complete.
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { ReportTyped(); });
    connect(this, &QComboBox::activated, this, [this] { ReportTyped(); });
    connect(this, &QComboBox::currentTextChanged, this, [this] {
        if (typing_) {
            typingPause_.start();
            return;
        }
        emit Changed();
    });
}

bool WavelengthBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter is left out, so it ends typing through editingFinished instead of starting it;
        // Backspace and Delete count even though they carry no text.
        if (!enter && (!key->text().isEmpty() || key->key() == Qt::Key_Backspace ||
                       key->key() == Qt::Key_Delete))
            typing_ = true;
    }
    return QComboBox::eventFilter(watched, event);
}

void WavelengthBox::ReportTyped() {
    // exchange reads and clears the flag at once: after Enter, editingFinished and activated both
    // arrive, and only the first of them emits.
    if (!std::exchange(typing_, false))
        return;
    typingPause_.stop();
    emit Changed();
}

QStringList WavelengthBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

bool WavelengthBox::LoadLaserList() {
    if (!settings_ || !settings_->SectionExists(u"QZLasers"))
        return false;
    // "405, 488,,561" becomes 405, 488 and 561; empty parts are skipped and spaces trimmed.
    QStringList items =
        settings_->ReadString(u"QZLasers", u"WLs", QString()).split(u',', Qt::SkipEmptyParts);
    for (QString& s : items)
        s = s.trimmed();
    const QString current = currentText();
    const QSignalBlocker quiet(this); // loading is not a choice of the user
    clear();
    addItems(items);
    // An empty saved list keeps the text that was shown before the load.
    if (count() > 0)
        setCurrentIndex(0);
    else
        setEditText(current);
    return true;
}

void WavelengthBox::SaveLaserList() {
    if (settings_)
        settings_->WriteString(u"QZLasers", u"WLs", Items().join(u','));
}

double WavelengthBox::WavelengthFromBox(double defaultValue) const {
    bool ok = false;
    // Parsed in the default locale, so a decimal comma works where that locale uses one; any text
    // that does not parse gives defaultValue.
    const double v = QLocale().toDouble(currentText().trimmed(), &ok);
    return ok ? v : defaultValue;
}

void WavelengthBox::AddWLClick() {
    const QString text = currentText();
    QStringList items = Items();
    // A wavelength that is already listed changes nothing and is not saved again.
    if (items.contains(text))
        return;
    if (!common::IsDigitString(text)) {
        common::Ui().ShowMessage(
            QStringLiteral("Enter the wavelength in nm in the box to the left of this button."));
        return;
    }
    items << text;
    // As text, so that "1064" comes before "349".
    items.sort();
    {
        const QSignalBlocker quiet(this); // the text stays what the user typed
        clear();
        addItems(items);
        setCurrentIndex(int(items.indexOf(text)));
    }
    SaveLaserList();
}

void WavelengthBox::DelWLClick() {
    // Only an item matching the text exactly is removed; other text leaves the list alone.
    const int i = findText(currentText(), Qt::MatchExactly);
    if (i < 0)
        return;
    const QString text = currentText();
    {
        const QSignalBlocker quiet(this);
        removeItem(i);
        // Removing the current item would change the shown text, so the deleted wavelength is put
        // back into the box.
        setEditText(text);
    }
    SaveLaserList();
}

} // namespace lumora::app
