#pragma once
// What one main window shows, in one place: the dye library (owned), the excitation cursor's
// wavelength and the device functions (owned). Each change is signalled, so the table, the plots,
// the panels and the commands follow the state instead of calling back into the window; the
// window wires those signals and lays the components out. One per main window, never global.
// Main thread only.
#include <QObject>
#include <memory>

namespace lumora::spectra {
class TDeviceFunctions;
class TLumoraList;
} // namespace lumora::spectra

namespace lumora::app {

class AppState : public QObject {
    Q_OBJECT
public:
    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    // The library shown (nullptr: none).
    spectra::TLumoraList* Library() const { return library_.get(); }
    // Puts list in place of the library (nullptr: none) and gives it the cursor's wavelength.
    // The old library stays alive until every listener of LibraryReplaced has moved to the new
    // one, so nothing reads a freed library on the way.
    void SetLibrary(std::unique_ptr<spectra::TLumoraList> list);

    // The excitation cursor's wavelength (nm); the library's excitation values follow it.
    float CursorWL() const { return cursorWL_; }
    void SetCursorWL(float wavelength);

    // The trained device functions (nullptr before start-up has read them).
    spectra::TDeviceFunctions* DeviceFunctions() const { return deviceFunctions_.get(); }
    void SetDeviceFunctions(std::unique_ptr<spectra::TDeviceFunctions> functions);

    // Say what changed in the library in place; the listeners refresh.
    void NotifyCheckedChanged() { emit CheckedChanged(); }
    void NotifyDyesChanged() { emit DyesChanged(); }
    void NotifyLibraryFileChanged() { emit LibraryFileChanged(); }

signals:
    // A new library is shown (nullptr: none).
    void LibraryReplaced(spectra::TLumoraList* library);
    void CursorMoved(float wavelength);
    void DeviceFunctionsReplaced(spectra::TDeviceFunctions* functions);
    // The checked dyes or the choice they are looked at through changed: plots and counts.
    void CheckedChanged();
    // Dyes of the library changed in place (text, order): the table refills.
    void DyesChanged();
    // The library's file name or dye count changed.
    void LibraryFileChanged();

private:
    std::unique_ptr<spectra::TLumoraList> library_;
    std::unique_ptr<spectra::TDeviceFunctions> deviceFunctions_;
    float cursorWL_ = 440;
};

} // namespace lumora::app
