/*
 * Implements the library commands. Bind connects each button to a handler and the subsets box to
 * SubsetsChange, so Bind must run before any handler, because every handler uses subsets_ without
 * a null check. Any change to the window's library goes through ReplaceLibrary: it loads the file,
 * and only on success checks the carried-over names, hands the list to AppState, points the
 * subsets box at the file and notifies the checked change. The subsets box is both a view, set
 * with its signals blocked, and a command source through user choices. Errors thrown inside
 * ReportErrors are shown and stop the remaining steps of that lambda.
 */
#include "app/library/library_commands.h"

#include "app/commands/commands.h"
#include "app/dye_table/dye_edit_form.h"
#include "app/library/library_files.h"
#include "app/library/select_dir_form.h"
#include "app/state/app_state.h"
#include "common/error.h"
#include "common/gui/error_report.h"
#include "common/gui/ui_services.h"
#include "common/message_bus.h"
#include "common/program_folders.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/svg_import/spectra_svg_extract.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <exception>
#include <vector>

namespace lumora::app {

namespace {

using common::Folders;
using common::MessageKind;
using common::Ui;

const QString kLibraryFilter = QStringLiteral("Lumora (*.stream);;All (*)");
const QString kSvgFilter = QStringLiteral("SVG files from FluoroFinder (*.svg *.txt)");
// Proposed name, placed in the data folder, for a library built by New Db, Update DB or Read SVG.
const QString kDefaultLibraryName = QStringLiteral("LumoraDB.stream");

// The dialog adds the extension itself, so that it asks before replacing the file that will
// be written, also when the user typed the name without it.
std::optional<QString> AskLibraryFile(const QString& startPath) {
    return Ui().SaveFileName(QStringLiteral("Save"), startPath, kLibraryFilter,
                             QStringLiteral("stream"));
}

// Each spectrum point becomes a (wavelength, intensity) pair of floats, in the same order.
std::vector<common::TPointF> ToPoints(const std::vector<spectra::TSpectrumPoint>& points) {
    std::vector<common::TPointF> out;
    out.reserve(points.size());
    for (const spectra::TSpectrumPoint& p : points)
        out.push_back({float(p.Wavelength), float(p.Intensity)});
    return out;
}

QString DataDir() {
    return Folders().DataDir;
}

} // namespace

namespace {

// The first checked dye's index, or -1.
int FirstChecked(const spectra::TLumoraList& library) {
    // Scans in list order, so an empty list or one with nothing checked gives -1.
    for (int i = 0; i < library.Count(); ++i)
        if (library[i].Checked)
            return i;
    return -1;
}

} // namespace

// Parenting to the window means this object, and any call queued on it, goes away with the window.
LibraryCommands::LibraryCommands(AppState& state, QWidget& window)
    : QObject(&window), state_(state), window_(window) {}

void LibraryCommands::Bind(CommandSet& commands, QComboBox& subsets) {
    // Stored first, because the connect below and every handler dereference it.
    subsets_ = &subsets;
    commands.Bind(Command::OpenDb, [this] { OpenDbBtnClick(); });
    commands.Bind(Command::SaveDb, [this] { SaveBtnClick(); });
    commands.Bind(Command::NewDb, [this] { NewDbClick(); });
    commands.Bind(Command::UpdateDb, [this] { UpdateDBbtnClick(); });
    commands.Bind(Command::ReadSvg, [this] { ReadSVGClick(); });
    commands.Bind(Command::AddSubset, [this] { AddSetbtnClick(); });
    commands.Bind(Command::EditDye, [this] { EditBtnClick(); });
    // "Del Set" stays without a behaviour.
    connect(subsets_, &QComboBox::currentIndexChanged, this,
            common::Guarded([this] { SubsetsChange(); }));
}

std::unique_ptr<spectra::TLumoraList> LibraryCommands::LoadDyeDatabase(const QString& fileName) {
    // Passes structures_ and the data folder, so every load path fills in the same structures.
    return app::LoadDyeDatabase(fileName, structures_, DataDir());
}

void LibraryCommands::LoadDefaultLibrary(const QString& fileName) {
    std::unique_ptr<spectra::TLumoraList> list;
    try {
        list = LoadDyeDatabase(fileName);
    } catch (const std::exception& e) {
        // Start-up goes on without a library (so nothing can save over the file); the message
        // waits for the window to be shown. Queued on this object, it goes with its window.
        const QString text = QString::fromUtf8(e.what()) +
                             QStringLiteral("\n\nThe file was left as it is. Another library can "
                                            "be opened with Open DB.");
        // Queued, so it runs only once the event loop starts, after the window has appeared.
        QMetaObject::invokeMethod(
            this, [text] { Ui().ShowMessage(text, MessageKind::Error); }, Qt::QueuedConnection);
        return;
    }
    // Reached only after a successful load. A failed start-up keeps the window without a library.
    state_.SetLibrary(std::move(list));
}

bool LibraryCommands::ReplaceLibrary(const QString& fileName, const QStringList& checkNames) {
    std::unique_ptr<spectra::TLumoraList> list;
    // The load failed and was shown. The window's library stays untouched.
    if (!common::ReportErrors([&] { list = LoadDyeDatabase(fileName); }))
        return false;
    // The names are checked in the new list before it reaches the state, so listeners see the
    // final checks.
    list->Check(checkNames);
    state_.SetLibrary(std::move(list));
    ShowFileInSubsetsBox();
    state_.NotifyCheckedChanged();
    return true;
}

void LibraryCommands::ShowFileInSubsetsBox() {
    QComboBox* box = subsets_;
    const spectra::TLumoraList* library = state_.Library();
    int shown = -1;
    // Example: the default DB file selects item 0. A library at SubSets/Blue.stream selects the
    // item whose text is "Blue". Any other file gives -1, which clears the selection.
    if (library && SameFile(library->DBFile, Folders().DB)) {
        shown = 0;
    } else if (library && SameFile(QFileInfo(library->DBFile).absolutePath(), Folders().SubSets)) {
        const QString name = QFileInfo(library->DBFile).completeBaseName();
        // Starts at 1 to skip the "Default DB" item, and stops at the first match.
        for (int k = 1; k < box->count() && shown < 0; ++k)
            if (box->itemText(k) == name)
                shown = k;
    }
    const QSignalBlocker quiet(box); // the file is shown already
    box->setCurrentIndex(shown);
}

void LibraryCommands::FillSubsets() {
    QComboBox* box = subsets_;
    // The old position is clamped after the refill. For example, index 5 with only 3 items becomes
    // 2, and -1 becomes 0.
    const int k = box->currentIndex();
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString::fromLatin1(kDefaultSubsetItem));
    box->addItems(SubsetNames(Folders().SubSets));
    box->setCurrentIndex(k < 0 ? 0 : std::min(k, box->count() - 1));
}

void LibraryCommands::OpenDbBtnClick() {
    const std::optional<QString> file =
        Ui().OpenFileName(QStringLiteral("Open"), DataDir(), kLibraryFilter);
    // A cancelled dialog gives no file and changes nothing.
    if (file)
        ReplaceLibrary(*file);
}

void LibraryCommands::SaveBtnClick() {
    spectra::TLumoraList* list = state_.Library();
    if (!list)
        return;
    const std::optional<QString> file = AskLibraryFile(list->DBFile);
    if (!file)
        return;
    // Library files list their dyes by name; the table shows them in its own order again below.
    SortForSaving(*list);
    common::ReportErrors([&] {
        list->SaveToFile(*file);
        // Runs only after SaveToFile returns, so a failed write keeps the old file name.
        list->DBFile = *file;
        state_.NotifyLibraryFileChanged();
        ShowFileInSubsetsBox();
    });
    // Runs even when the save failed, because SortForSaving has already reordered the list in
    // memory.
    state_.NotifyDyesChanged();
}

bool LibraryCommands::BuildDatabaseFromFolder(spectra::TLumoraList& list) {
    common::IniFile* ini = Folders().DefaultIni.get();
    // The last chosen spectra folder is remembered in the ini file. Without one, the data folder
    // is offered.
    QString folder = ini ? ini->ReadString(u"Main", u"SpectraDir", QString()) : QString();
    if (folder.isEmpty())
        folder = DataDir();
    if (!SelectDirectory(&window_, QStringLiteral("Select Directory where Spectra are"), folder,
                         folder))
        return false;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // Never read the program's working folder in place of a folder the user did not choose.
        Ui().ShowMessage(QStringLiteral("Choose the folder that holds the spectrum files"),
                         MessageKind::Warning);
        return false;
    }
    // Remembered only after the folder passed the check above.
    if (ini)
        ini->WriteString(u"Main", u"SpectraDir", folder);
    const FolderImport import = ImportSpectraFolder(list, folder);
    // Files without a usable spectrum are named with the reason, so none is lost unnoticed.
    QString skipped;
    if (!import.skipped.isEmpty())
        skipped = QStringLiteral("%1 files were skipped:\n").arg(import.skipped.size()) +
                  import.skipped.join(u'\n');
    // With nothing imported, no save dialog is offered and the skip list goes into the information
    // message.
    if (import.added == 0) {
        Ui().ShowMessage(
            QStringLiteral("No spectra found in %1").arg(QDir::toNativeSeparators(folder)) +
                (skipped.isEmpty() ? QString() : QStringLiteral("\n") + skipped),
            MessageKind::Information);
        return false;
    }
    if (!skipped.isEmpty())
        Ui().ShowMessage(skipped, MessageKind::Warning);
    const std::optional<QString> file =
        AskLibraryFile(QDir(DataDir()).filePath(kDefaultLibraryName));
    if (!file)
        return false;
    SortForSaving(list);
    list.Replace(QStringLiteral(".csv"), QString());
    // A write failure throws to the caller's ReportErrors. DBFile is set only after the write
    // succeeds.
    list.SaveToFile(*file);
    list.DBFile = *file;
    return true;
}

void LibraryCommands::NewDbClick() {
    common::ReportErrors([&] {
        spectra::TLumoraList list;
        if (BuildDatabaseFromFolder(list))
            ReplaceLibrary(list.DBFile);
    });
}

void LibraryCommands::UpdateDBbtnClick() {
    common::ReportErrors([&] {
        spectra::TLumoraList list;
        list.Assign(state_.Library()); // "Source is nil" without a library
        if (BuildDatabaseFromFolder(list))
            ReplaceLibrary(list.DBFile);
    });
}

void LibraryCommands::ReadSVGClick() {
    const std::optional<QStringList> files =
        Ui().OpenFileNames(QStringLiteral("Open"), DataDir(), kSvgFilter);
    if (!files)
        return;
    common::ReportErrors([&] {
        spectra::TLumoraList list;
        list.Assign(state_.Library()); // "Source is nil" without a library
        QStringList unusable;
        int imported = 0;
        for (const QString& file : *files) {
            const spectra::TStainSpectra s = spectra::ExtractStainSpectraFromSVGFile(file);
            // A chart without a dye name or an emission curve would add a nameless or empty dye.
            if (s.Name.trimmed().isEmpty() || s.Emission.empty()) {
                // The file is listed for the warning below, and the rest of the files are still
                // read.
                unusable << QDir::toNativeSeparators(file);
                continue;
            }
            // AddOrSet returns the index of the dye it added or set, and only that dye is
            // normalized.
            const int i = list.AddOrSet(ToPoints(s.Excitation), ToPoints(s.Emission), s.Name);
            list[i].Normalize();
            ++imported;
        }
        if (!unusable.isEmpty())
            Ui().ShowMessage(QStringLiteral("No dye spectra found in:\n") + unusable.join(u'\n'),
                             MessageKind::Warning);
        // Nothing new: there is nothing to save.
        if (imported == 0 || list.Count() == 0)
            return;
        const std::optional<QString> file =
            AskLibraryFile(QDir(DataDir()).filePath(kDefaultLibraryName));
        if (!file)
            return;
        SortForSaving(list);
        list.SaveToFile(*file);
        // The saved file is read back and becomes the window's library.
        ReplaceLibrary(*file);
    });
}

void LibraryCommands::AddSetbtnClick() {
    spectra::TLumoraList* library = state_.Library();
    if (!library)
        return;
    // Captured before building the subset, so the new subset opens with the same dyes checked.
    const QStringList names = library->CheckedDyesArray();
    spectra::TLumoraList sel(false);
    for (spectra::TQZSpectrum* dye : library->CheckedToArray())
        sel.AddRef(dye);
    if (sel.Count() == 0)
        return;
    const std::optional<QString> typed =
        Ui().InputBox(QStringLiteral("Set Name"), QStringLiteral("Name of this new set"), {});
    if (!typed)
        return;
    // An empty path means SubsetPath refused the typed name.
    const QString path = SubsetPath(Folders().SubSets, *typed);
    if (path.isEmpty()) {
        Ui().ShowMessage(QStringLiteral("\"%1\" cannot be the name of a set").arg(*typed),
                         MessageKind::Warning);
        return;
    }
    // The question is asked only when a file already exists. Anything but Yes cancels.
    if (QFileInfo::exists(path) &&
        Ui().Question(QStringLiteral("Set Exists. Overwrite?")) != common::DialogAnswer::Yes)
        return;
    common::ReportErrors([&] {
        sel.SaveToFile(path);
        // The window now shows the new subset, and FillSubsets afterwards lists its name.
        if (!ReplaceLibrary(path, names))
            return;
        FillSubsets();
        QComboBox* box = subsets_;
        const QSignalBlocker quiet(box); // the subset is shown already
        // findText gives -1 when the name is not in the refilled box, which clears the selection.
        box->setCurrentIndex(box->findText(QFileInfo(path).completeBaseName()));
    });
}

void LibraryCommands::SubsetsChange() {
    if (common::BusSuspended())
        return;
    QComboBox* box = subsets_;
    const int k = box->currentIndex();
    QString file;
    // Item "Blue" loads SubSets/Blue.stream. Item 0 loads the default DB only if it is set and
    // exists. With -1, a cleared box, nothing is loaded.
    if (k >= 1) {
        file = QDir(Folders().SubSets).filePath(box->itemText(k) + QStringLiteral(".stream"));
    } else if (k == 0) {
        if (Folders().DB.isEmpty() || !QFileInfo::exists(Folders().DB))
            return;
        file = Folders().DB;
    } else {
        return;
    }
    const spectra::TLumoraList* library = state_.Library();
    if (!ReplaceLibrary(file, library ? library->CheckedDyesArray() : QStringList()))
        ShowFileInSubsetsBox(); // back to the library still shown
}

void LibraryCommands::EditBtnClick() {
    spectra::TLumoraList* library = state_.Library();
    if (!library)
        return;
    // Only the first checked dye is edited, and without a checked dye nothing opens.
    const int i = FirstChecked(*library);
    if (i < 0)
        return;
    spectra::TQZSpectrum& dye = (*library)[i];
    const QString oldName = dye.Dye();
    // The form edits the dye in place. false means nothing is written.
    if (!TDyeEditForm::Execute(&window_, dye))
        return;
    dye.CompactSynonyms();

    // Every copy of the dye on disk gets the edit; a subset that cannot be written is named, the
    // others are still written. When the library file itself keeps the old text, no subset gets
    // the new one: the copies on disk stay alike.
    QStringList failures;
    bool libraryWritten = false;
    try {
        library->Save();
        libraryWritten = true;
    } catch (const std::exception& e) {
        failures << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(library->DBFile),
                                                 QString::fromUtf8(e.what()));
    }
    // The reference library is reloaded from disk only when the edited library is the default DB
    // file and was written.
    if (libraryWritten && SameFile(library->DBFile, Folders().DB)) {
        // Training and prediction read the reference library: it must see the edit.
        try {
            auto reference = std::make_unique<spectra::TLumoraList>();
            reference->LoadFromFile(Folders().DB);
            spectra::ReplaceReferenceLibrary(std::move(reference));
        } catch (const std::exception& e) {
            failures << QStringLiteral("reference library: %1").arg(QString::fromUtf8(e.what()));
        }
    }
    // Sent even when writes failed, because the dye in memory has already changed.
    state_.NotifyDyesChanged();
    if (libraryWritten)
        failures += PropagateDye(dye, oldName, Folders().SubSets, structures_, DataDir());
    state_.NotifyCheckedChanged();
    if (!failures.isEmpty())
        Ui().ShowMessage(QStringLiteral("The edit of %1 could not be written to:\n%2")
                             .arg(dye.Dye(), failures.join(u'\n')),
                         MessageKind::Error);
}

} // namespace lumora::app
