#pragma once
// The excitation wavelength box of the top bar: an editable list of wavelengths (nm) that the
// user keeps with Add WL and Del WL, stored as a comma-separated list in the window's settings
// file. It only reports that its text changed (Changed); what the wavelength moves is the main
// window's business. A text being typed is reported once it is complete: on Enter, on leaving
// the box, or after a pause in the typing (so typing 488 never reports 4 and 48 on the way).
// The settings file is not owned. Main thread only.
#include <QComboBox>
#include <QTimer>

namespace lumora::common {
class IniFile;
} // namespace lumora::common

namespace lumora::app {

class WavelengthBox : public QComboBox {
    Q_OBJECT
public:
    explicit WavelengthBox(QWidget* parent = nullptr);

    // The settings file the list is kept in (nullptr: none; loading and saving do nothing).
    void SetSettings(common::IniFile* settings) { settings_ = settings; }

    // The items from key "WLs" of section "QZLasers"; false when there is no such section.
    bool LoadLaserList();
    void SaveLaserList();
    // The text read as a number with the user's locale; defaultValue when it is not one.
    double WavelengthFromBox(double defaultValue) const;
    // The text as a new item (the items then sorted as text) and stored; a text that is not a
    // whole number of nm is refused with a message. Nothing when the text already is an item.
    void AddWLClick();
    // Removes the item that the text names, and stores the list.
    void DelWLClick();
    QStringList Items() const;

    // How long typing must pause before the typed text counts as complete.
    static constexpr int kTypingPauseMs = 800;

signals:
    // The text changed: an item chosen or set, or typing completed.
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reports typed text, once, when there is any waiting.
    void ReportTyped();

    common::IniFile* settings_ = nullptr;
    QTimer typingPause_;
    bool typing_ = false; // the text holds typing not reported yet
};

} // namespace lumora::app
