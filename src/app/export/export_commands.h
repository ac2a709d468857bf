#pragma once
// The Export command of the dye table: asks in the export dialog what to export and where, then
// writes the table (all rows or the checked ones) as one CSV file, or the raw spectra (all dyes or
// the checked ones) as one CSV file per dye. The chosen folder is kept as "ExportDyeDir" of
// section "Main" of the shared settings. A failure is shown in a message box; a declined
// overwrite question ends the command silently. Main thread only.
#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace lumora::app {

class DyeTableModel;
class TExportDlg;

// One entry per table row, true where the row is checked.
std::vector<bool> SelectedRowsMask(const DyeTableModel& table);
// Writes the header line and the rows whose mask entry is true (every row for an empty mask) of
// the columns "Dye" to "Em Peak" as the table shows them, the sort column's arrow included. The
// file is replaced whole; raises lumora::Error when it cannot be written.
void WriteDyeTableCsv(const DyeTableModel& table, const QString& fileName,
                      const std::vector<bool>& rowMask);

class DyeExportCommand : public QObject {
    Q_OBJECT
public:
    // window: the parent of the export dialog.
    explicit DyeExportCommand(QWidget* window);
    ~DyeExportCommand() override;

    // The export dialog, made once and reused (it keeps what the user typed).
    TExportDlg& Dialog() const;
    // Runs the whole command on the table (and the library behind it).
    void Run(const DyeTableModel& table);

private:
    QPointer<TExportDlg> dialog_;
};

} // namespace lumora::app
