#pragma once
// The Test command: the checked dyes of the dye table, in table order, go to the test-data
// generator window, which opens modally with the main window's instrument preselected and writes
// the synthetic FCS files. Main thread only.
#include <QObject>
#include <QPointer>

class QWidget;

namespace lumora::fcs {
class TTestUnmix;
} // namespace lumora::fcs

namespace lumora::spectra {
class TLumoraList;
} // namespace lumora::spectra

namespace lumora::app {

class DyeTableModel;

// Empties list, then adds the dye of every checked row, top to bottom (the dyes stay the
// library's: list should not own its dyes). Row i is entry i of the library, so two dyes that
// share a name are still told apart. Nothing without a library.
void CheckedInTableOrder(const DyeTableModel& table, spectra::TLumoraList& list);

class SyntheticDataCommand : public QObject {
    Q_OBJECT
public:
    // window: the parent of the generator window.
    explicit SyntheticDataCommand(QWidget* window);
    ~SyntheticDataCommand() override;

    // The generator window over the installed instruments, made once and reused.
    fcs::TTestUnmix& Window() const;
    // mainDeviceIndex: the item index of the main window's instrument box, whose item 0 is
    // "None" (no preselection); the generator's box lists the instruments without it.
    void Run(const DyeTableModel& table, int mainDeviceIndex);

private:
    QPointer<fcs::TTestUnmix> window_;
};

} // namespace lumora::app
