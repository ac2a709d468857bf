#pragma once
// The main window's dye library commands: Open DB, Save DB, New Db, Update DB, Read SVG, the
// named subsets (Add Set, the subsets box) and Edit (the dye info editor, its edit written
// through to the library file, the subsets that hold the dye and the reference library). A
// command that makes the window show another library loads it first; only a library that could
// be read replaces the window's one. Failures are shown through the UI services and leave the
// window's library as it was. The library shown is the window's state; the commands replace it
// there and say what they changed, and the window follows. Main thread only.
#include "app/dye_table/structure_table.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QComboBox;
class QWidget;

namespace lumora::spectra {
class TLumoraList;
}

namespace lumora::app {

class AppState;
class CommandSet;

class LibraryCommands : public QObject {
    Q_OBJECT
public:
    // window is the parent of the commands' dialogs and of this object.
    LibraryCommands(AppState& state, QWidget& window);

    // Binds the commands and the subsets box, which must outlive this object.
    void Bind(CommandSet& commands, QComboBox& subsets);

    // The library file with the structures its dyes lack (see library_files.h).
    std::unique_ptr<spectra::TLumoraList> LoadDyeDatabase(const QString& fileName);
    // Start-up: the default library file becomes the window's library. A file that cannot be
    // read raises nothing here: the window stays without a library, the file is not touched,
    // and why (in Open DB's words) and how to go on is shown once the event loop runs, after
    // the window is shown.
    void LoadDefaultLibrary(const QString& fileName);
    // "Default DB" and the subset names; keeps the selected position (item 0 when none) without
    // loading anything.
    void FillSubsets();
    const TDyeStructureTable& Structures() const { return structures_; }

    // --- the commands ---
    void OpenDbBtnClick();
    void SaveBtnClick();
    void NewDbClick();
    void UpdateDBbtnClick();
    void ReadSVGClick();
    void AddSetbtnClick();
    // The subsets box's choice: the subset (or the default library) in place of the library,
    // with the dyes checked now checked in it too.
    void SubsetsChange();
    void EditBtnClick();

    // Asks for a folder of spectrum files, imports them into list and asks where to save it;
    // true when the list was written (list.DBFile names the file).
    bool BuildDatabaseFromFolder(spectra::TLumoraList& list);

private:
    // Loads the file and shows it in place of the window's library, with the named dyes
    // checked; false (the failure shown) when it cannot be read.
    bool ReplaceLibrary(const QString& fileName, const QStringList& checkNames = {});
    // Selects in the subsets box the item of the file the window shows ("Default DB", a subset
    // of the subsets folder), or no item for any other file; loads nothing.
    void ShowFileInSubsetsBox();

    AppState& state_;
    QWidget& window_;
    QComboBox* subsets_ = nullptr;
    TDyeStructureTable structures_;
};

} // namespace lumora::app
