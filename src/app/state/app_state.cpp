/*
 * Each setter stores the new value, hands the cursor's wavelength to the library when there is
 * one, and then emits the matching signal.
 */
#include "app/state/app_state.h"

#include "spectra/device_functions/device_function_store.h"
#include "spectra/dyes/dye_library.h"

namespace lumora::app {

AppState::AppState(QObject* parent) : QObject(parent) {}

AppState::~AppState() = default;

void AppState::SetLibrary(std::unique_ptr<spectra::TLumoraList> list) {
    std::unique_ptr<spectra::TLumoraList> old = std::move(library_);
    library_ = std::move(list);
    if (library_)
        library_->SetExValue(cursorWL_);
    emit LibraryReplaced(library_.get());
    // Freed only after the emit has returned, so listeners called directly during it can still
    // compare against the old pointer.
    old.reset();
}

void AppState::SetCursorWL(float wavelength) {
    cursorWL_ = wavelength;
    if (library_)
        library_->SetExValue(wavelength);
    emit CursorMoved(wavelength);
}

void AppState::SetDeviceFunctions(std::unique_ptr<spectra::TDeviceFunctions> functions) {
    std::unique_ptr<spectra::TDeviceFunctions> old = std::move(deviceFunctions_);
    deviceFunctions_ = std::move(functions);
    emit DeviceFunctionsReplaced(deviceFunctions_.get());
    old.reset();
}

} // namespace lumora::app
