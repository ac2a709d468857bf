/*
 * Carries out the dye table's Export command. Run opens the reused export dialog's tree at the
 * folder stored in the settings and shows the dialog, then stores the chosen folder back and acts
 * on the chosen kind. The two table kinds go through WriteTable, which asks before replacing a
 * file and then writes the CSV through WriteDyeTableCsv. The two spectrum kinds go through
 * ExportSpectra, which turns the checked-row mask into a plain bool array for ExportTo. Both
 * report how many dyes were written, and Run turns lumora::Error and out-of-memory failures into
 * error boxes.
 */
#include "app/export/export_commands.h"

#include "app/dye_table/dye_table_model.h"
#include "app/export/export_dialog.h"
#include "app/panels/dir_tree_frame.h"
#include "common/error.h"
#include "common/gui/dialog_start.h"
#include "common/gui/grid_csv.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_text_io.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <new>
#include <span>

namespace lumora::app {

namespace {

constexpr QStringView kSection = u"Main";
constexpr QStringView kExportDirKey = u"ExportDyeDir";

// Gives an empty text when no default settings file is open or the key was never written.
QString StoredExportDir() {
    const common::IniFile* ini = common::Folders().DefaultIni.get();
    return ini ? ini->ReadString(kSection, kExportDirKey, QString()) : QString();
}

// Without a settings file the folder is simply not remembered.
void StoreExportDir(const QString& dir) {
    if (common::IniFile* ini = common::Folders().DefaultIni.get())
        ini->WriteString(kSection, kExportDirKey, dir);
}

// True when the file may be written: it does not exist yet, or the user agreed to replace it.
bool MayReplace(const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        return true;
    return common::Ui().Question(
               QStringLiteral("File: ") + fileName +
               QStringLiteral(" already exists! Would you like to replace it?")) ==
           common::DialogAnswer::Yes;
}

void Done(const QString& text) {
    common::Ui().ShowMessage(text, common::MessageKind::Information);
}

void WriteTable(const DyeTableModel& table, const QString& fileName,
                const std::vector<bool>& rowMask) {
    if (!MayReplace(fileName))
        return;
    WriteDyeTableCsv(table, fileName, rowMask);
    // An empty mask counts every table row; otherwise only the true entries count, so a mask of
    // {true, false, true} reports 2 dyes.
    const qsizetype rows =
        rowMask.empty() ? table.rowCount() : std::count(rowMask.begin(), rowMask.end(), true);
    Done(QStringLiteral("The table (%1 dyes) was written to %2")
             .arg(rows)
             .arg(QDir::toNativeSeparators(fileName)));
}

// rowMask null: every dye; else the dyes of the rows marked (the library's index is the row).
void ExportSpectra(const spectra::TLumoraList* library, const TExportDlg& dialog,
                   const std::vector<bool>* rowMask) {
    if (!library)
        return;
    // When rowMask is null, mask stays null and count stays 0, so ExportTo gets an empty span,
    // which stands for every dye.
    std::unique_ptr<bool[]> mask;
    size_t count = 0;
    // With no mask the message counts every dye of the library.
    qsizetype files = library->Count();
    if (rowMask) {
        // An empty mask would mean every dye.
        files = std::count(rowMask->begin(), rowMask->end(), true);
        if (files == 0) {
            common::Ui().ShowMessage(QStringLiteral("No dye is checked: nothing was exported."),
                                     common::MessageKind::Warning);
            return;
        }
        count = rowMask->size();
        // std::vector<bool> packs its entries as bits and has no contiguous bool storage, so they
        // are copied into a plain array before a span can point at them.
        mask = std::make_unique<bool[]>(count);
        std::copy(rowMask->begin(), rowMask->end(), mask.get());
    }
    ExportTo(*library, dialog.SelectedDir(), dialog.MinWL(), dialog.MaxWL(), dialog.Step(),
             dialog.Scale(), std::span<const bool>(mask.get(), count));
    Done(QStringLiteral("%1 spectrum files were written to %2")
             .arg(files)
             .arg(QDir::toNativeSeparators(dialog.SelectedDir())));
}

} // namespace

std::vector<bool> SelectedRowsMask(const DyeTableModel& table) {
    // Sized to the row count, so entry i matches row i.
    std::vector<bool> mask(size_t(table.rowCount()));
    for (int row = 0; row < table.rowCount(); ++row)
        mask[size_t(row)] = table.IsChecked(row);
    return mask;
}

void WriteDyeTableCsv(const DyeTableModel& table, const QString& fileName,
                      const std::vector<bool>& rowMask) {
    // With a non-empty mask, rows past its end are left out: mask {true, false} on a three-row
    // table writes only row 0.
    std::vector<int> rows;
    for (int row = 0; row < table.rowCount(); ++row)
        if (rowMask.empty() || (size_t(row) < rowMask.size() && rowMask[size_t(row)]))
            rows.push_back(row);
    common::ModelRowsToCsvFile(table, fileName, DyeTableModel::kDyeColumn, rows);
}

DyeExportCommand::DyeExportCommand(QWidget* window)
    : QObject(window), dialog_(new TExportDlg(window)) {}

// dialog_ is a QPointer and becomes null once the window has deleted its child, so the dialog is
// never deleted twice.
DyeExportCommand::~DyeExportCommand() {
    // The dialog is the window's child when there is a window; otherwise it is ours.
    if (dialog_ && dialog_->parent() == nullptr)
        delete dialog_;
}

TExportDlg& DyeExportCommand::Dialog() const {
    return *dialog_;
}

void DyeExportCommand::Run(const DyeTableModel& table) {
    if (!table.Library())
        return; // no library, no table and no spectra to export
    TExportDlg& dialog = Dialog();
    // Set before Execute, which reloads the tree and reopens this folder only if it still exists.
    dialog.Tree->SetInitialDir(common::DialogStartPath(StoredExportDir()));
    if (!dialog.Execute())
        return;
    try {
        // The folder is stored before anything is written, so it is remembered even when the
        // export then fails.
        StoreExportDir(dialog.SelectedDir());
        const QString fileName = dialog.FileName();
        // Kind is the kind box's index, so the four cases follow the box items in order.
        switch (dialog.Kind()) {
        case ExportKind::TableOfAll:
            WriteTable(table, fileName, {});
            break;
        case ExportKind::TableOfSelected:
            WriteTable(table, fileName, SelectedRowsMask(table));
            break;
        case ExportKind::AllRawSpectra:
            ExportSpectra(table.Library(), dialog, nullptr);
            break;
        case ExportKind::SelectedRawSpectra: {
            const std::vector<bool> mask = SelectedRowsMask(table);
            ExportSpectra(table.Library(), dialog, &mask);
            break;
        }
        }
    } catch (const lumora::Error& e) {
        common::Ui().ShowMessage(e.message(), common::MessageKind::Error);
    } catch (const std::bad_alloc&) {
        common::Ui().ShowMessage(QStringLiteral("Out of memory"), common::MessageKind::Error);
    }
}

} // namespace lumora::app
