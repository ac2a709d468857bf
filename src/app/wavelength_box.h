#pragma once
// The excitation wavelength box of the top bar: an editable list of wavelengths (nm) that the
// user keeps with Add WL and Del WL, stored as a comma-separated list in the window's settings
// file. It only reports that its text changed (Changed); what the wavelength moves is the main
// window's business. The settings file is not owned. Main thread only.
#include <QComboBox>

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

signals:
    // The text changed, by typing or by choosing an item.
    void Changed();

private:
    common::IniFile* settings_ = nullptr;
};

} // namespace lumora::app
