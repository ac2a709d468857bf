/*
 * Runs the Test command. CheckedInTableOrder collects the checked dyes of the dye table into a
 * list that does not own them, and the generator window, made once in the constructor over the
 * installed instruments, is preselected and run on that list.
 */
#include "app/export/synthetic_data_command.h"

#include "app/dye_table/dye_table_model.h"
#include "fcs/gui/synthetic_data_window.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"

#include <QWidget>

namespace lumora::app {

void CheckedInTableOrder(const DyeTableModel& table, spectra::TLumoraList& list) {
    list.Clear();
    const spectra::TLumoraList* library = table.Library();
    if (!library)
        return;
    // Row i takes library entry i; the loop stops at whichever of the table and the library is
    // shorter.
    for (int row = 0; row < table.rowCount() && row < library->Count(); ++row)
        if (table.IsChecked(row))
            list.AddRef(library->Items(row));
}

SyntheticDataCommand::SyntheticDataCommand(QWidget* window)
    : QObject(window), window_(new fcs::TTestUnmix(spectra::InstalledDevices(), window)) {}

SyntheticDataCommand::~SyntheticDataCommand() {
    // The generator is the window's child when there is a window; otherwise it is ours.
    if (window_ && window_->parent() == nullptr)
        delete window_;
}

fcs::TTestUnmix& SyntheticDataCommand::Window() const {
    return *window_;
}

void SyntheticDataCommand::Run(const DyeTableModel& table, int mainDeviceIndex) {
    spectra::TLumoraList dyes(false);
    CheckedInTableOrder(table, dyes);
    // The main box has "None" as item 0, so main index 3 becomes generator index 2, and "None"
    // becomes -1.
    Window().SetDeviceIndex(mainDeviceIndex - 1);
    Window().Execute(dyes);
}

} // namespace lumora::app
