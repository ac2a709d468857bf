// The main window's library commands end to end: Open/Save DB, New/Update DB from a folder of
// spectrum files, Read SVG, named subsets and the dye editor's write-through, each dialog
// answered through the UI services or driven when it is up.
#include "app/commands/commands.h"
#include "app/dye_table/dye_edit_form.h"
#include "app/dye_table/dye_table_view.h"
#include "app/library/library_commands.h"
#include "app/library/library_files.h"
#include "app/library/select_dir_form.h"
#include "app/main_window_fixture.h"
#include "app/panels/dir_tree_frame.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/state/app_state.h"
#include "app/table_library.h"
#include "common/gui/ui_services.h"
#include "common/ini_file.h"
#include "common/program_folders.h"
#include "dyelib/dye_curves.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_text_io.h"
#include "support/files.h"
#include "support/find_child.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"
#include "support/when_modal.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <map>
#include <random>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace lumora;
using app::Command;
using app::MainWindow;
using common::DialogAnswer;
using common::RecordingUiServices;

namespace {

using app_test::DyeDef;
using app_test::kDyes;
using app_test::MakeLibrary;

// Every file below a folder with its bytes: what a command that changes nothing leaves alone.
std::map<QString, QByteArray> Snapshot(const QString& dir) {
    // Maps each file path below the folder to its bytes. Because std::map orders by path, two
    // snapshots are equal only when they hold the same set of files with the same contents. Only
    // files are listed, hidden ones included, so a folder that is created or removed without files
    // in it does not change the snapshot.
    std::map<QString, QByteArray> files;
    // Subdirectories is what brings in the settings file under .config and the subsets folder,
    // which callers then erase or expect unchanged.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = support::ReadFile(path);
    }
    return files;
}

// Makes a file unwritable also for root (the immutable flag) where the file system allows it.
class UnwritableFile {
public:
    // Clears every write bit first. That alone stops a normal user, but not root, which ignores
    // permission bits.
    explicit UnwritableFile(const QString& path) : path_(path) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
        // Only root gets the immutable flag, and immutable_ records whether setting it worked, so
        // the destructor clears only what was set here.
        if (geteuid() == 0)
            immutable_ = SetImmutable(true);
    }
    // The flag is cleared before the permissions are touched, because an immutable file refuses
    // any change of its mode. Afterwards the owner can read and write again, so the temporary home
    // can be cleaned up.
    ~UnwritableFile() {
        if (immutable_)
            SetImmutable(false);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Probes by opening for append, which does not truncate, so the probe leaves the bytes as they
    // were. When it opens anyway, the caller skips the test instead of failing it.
    bool Unwritable() const {
        QFile f(path_);
        return !f.open(QIODevice::WriteOnly | QIODevice::Append);
    }

private:
    // Opens read-only, since the ioctl needs only a descriptor. It returns false when the file
    // cannot be opened or when the file system does not support attribute flags.
    bool SetImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        // Reads the current flags first so only the immutable bit changes and every other
        // attribute is written back as it was.
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    // The path the destructor restores, kept because the constructor only receives it.
    QString path_;
    // True only after the flag was set, so a failed or non-root attempt is never undone.
    bool immutable_ = false;
};

// Adds helpers for paths, commands and dialog records on top of the window fixture. Every test
// writes its files first, then calls Start, because the window reads the default library while it
// opens.
class LibraryCommandsTest : public app_test::MainWindowFixture {
protected:
    // Every path below hangs off the temporary home, so nothing can run without it.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    // Kept with a trailing slash so that callers can append a file name directly, and so that the
    // check at 713 can compare folder strings.
    QString SubSets() const { return DataDir() + "QZSubSets/"; }
    QString DefaultFile() const { return DataDir() + "LumoraDB.stream"; }
    // Also makes the subsets folder, which the subsets box lists. The default ten dyes give the
    // "Count = 10" captions seen throughout.
    void InstallLibrary(const std::vector<DyeDef>& defs = kDyes) {
        QDir().mkpath(SubSets());
        MakeLibrary(defs)->SaveToFile(DefaultFile());
    }
    // Writes a subset as "<name>.stream" in the subsets folder, which is where the box takes its
    // item names from.
    void WriteSubset(const QString& name, const std::vector<DyeDef>& defs) {
        QDir().mkpath(SubSets());
        MakeLibrary(defs)->SaveToFile(SubSets() + name + ".stream");
    }
    void Start() { OpenWindow(); }
    // Triggers the window's own QAction for the command, the same path a menu click takes. Any
    // file or answer dialog it opens is answered from the answers queued on ui beforehand.
    void Run(Command command) {
        support::Child<lumora::app::CommandSet>(*window).Action(command)->trigger();
    }
    // Dereferences the window's library pointer, so it is called only after a library was loaded.
    spectra::TLumoraList& Lib() const { return *window->State().Library(); }
    app::DyeTableModel& Model() const {
        return support::Child<lumora::app::DyeTableView>(*window).Model();
    }
    QStringList CheckedNames() const { return Lib().CheckedDyesArray(); }
    // Sets the flag on the list item directly rather than through the table. The assert stops the
    // test early when the name is unknown, instead of indexing with -1.
    void Check(const QString& name) {
        const int i = Lib().IndexOf(name);
        ASSERT_GE(i, 0) << name.toStdString();
        Lib()[i].Checked = true;
    }
    // Each entry is the full argument list of one message call: [0] is the text and [1] its kind,
    // such as "Error" or "Warning".
    std::vector<QStringList> Messages() const {
        std::vector<QStringList> out;
        for (const auto& call : ui->Calls())
            if (call.name == "ShowMessage")
                out.push_back(call.args);
        return out;
    }
    // Reads a file into a list the window does not share, so the checks see what is on disk rather
    // than what is in memory.
    static std::unique_ptr<spectra::TLumoraList> Load(const QString& file) {
        auto list = std::make_unique<spectra::TLumoraList>();
        list->LoadFromFile(file);
        return list;
    }
    // The shared settings file of the running test program.
    common::IniFile& Settings() const { return *common::Folders().DefaultIni; }
};

// ------------------------------------------------------------------------ open and save

TEST_F(LibraryCommandsTest, SaveThenOpenGivesTheSameLibrary) {
    // Sorting and checking a dye before saving shows that the file's order and the table's order
    // are independent.
    InstallLibrary();
    Start();
    support::Child<lumora::app::DyeTableView>(*window).HeaderClick(
        7); // the table sorted by emission peak
    Check("PE");
    const QStringList tableOrder = [&] {
        QStringList names;
        for (int r = 0; r < Model().rowCount(); ++r)
            names << Lib()[r].Dye();
        return names;
    }();
    // The path has no extension on purpose: every check that follows looks for copy + ".stream".
    const QString copy = home.path() + "/copy"; // the save dialog's default extension is added
    ui->QueueAnswer(std::optional<QString>(copy));
    Run(Command::SaveDb);
    ASSERT_TRUE(QFileInfo::exists(copy + ".stream"));
    // The caption shows the file's base name without ".stream" and the dye count. Saving switches
    // the window to the new file.
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: copy Dyes Count = 10");
    EXPECT_EQ(Lib().DBFile, copy + ".stream");
    // The file lists the dyes by name (Z first); the table keeps its order and check marks.
    const auto saved = Load(copy + ".stream");
    // Names are written in descending order, so "Texas Red" (T) comes first and "Alexa Fluor 488"
    // (A) last among the ten sample dyes.
    EXPECT_EQ(saved->DyesAsArray().front(), "Texas Red");
    EXPECT_EQ(saved->DyesAsArray().back(), "Alexa Fluor 488");
    QStringList shown;
    for (int r = 0; r < Model().rowCount(); ++r)
        shown << Lib()[r].Dye();
    EXPECT_EQ(shown, tableOrder);
    EXPECT_EQ(CheckedNames(), QStringList{"PE"});

    // Open the default file again, then the copy: every dye and curve comes back.
    ui->QueueAnswer(std::optional<QString>(DefaultFile()));
    // Opening the default file in between drops the copy from memory, so the second open really
    // reads the saved bytes.
    Run(Command::OpenDb);
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: LumoraDB Dyes Count = 10");
    ui->QueueAnswer(std::optional<QString>(copy + ".stream"));
    Run(Command::OpenDb);
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: copy Dyes Count = 10");
    // The comparison is against a list built afresh from the same definitions, so a fault shared
    // by save and load would still show.
    const auto original = MakeLibrary(kDyes);
    ASSERT_EQ(Lib().Count(), original->Count());
    for (const spectra::TQZSpectrum* dye : *original) {
        const spectra::TQZSpectrum* back = Lib().GetSpectrum(dye->Dye());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Synonyms(), dye->Synonyms());
        ASSERT_EQ(back->em.Count(), dye->em.Count());
        for (int i = 0; i < dye->em.Count(); ++i)
            EXPECT_EQ(back->em[i].Y, dye->em[i].Y);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LibraryCommandsTest, OpeningAFileThatIsNoLibraryKeepsTheShownOne) {
    InstallLibrary();
    Start();
    // The pointer is kept so that the check at 358 can show the refused open left the very same
    // list object in place, not a copy.
    const spectra::TLumoraList* before = window->State().Library();
    const QString caption = window->windowTitle();
    ASSERT_TRUE(support::WriteFile(home.path() + "/notes.stream", "not a library at all"));
    ui->QueueAnswer(std::optional<QString>(home.path() + "/notes.stream"));
    Run(Command::OpenDb);
    ASSERT_EQ(Messages().size(), 1u);
    // Element 1 is the message kind. A refused open reports an error rather than a warning.
    EXPECT_EQ(Messages()[0][1], "Error");
    EXPECT_EQ(window->State().Library(), before);
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(Model().rowCount(), 10);
}

TEST_F(LibraryCommandsTest, MissingStructuresComeFromTheStructureTableWhenALibraryLoads) {
    // Three dyes are enough: FITC is matched by the table, APC already has a structure, and PE has
    // no row in the table.
    InstallLibrary({{{"FITC"}, 494, 520}, {{"PE"}, 565, 578}, {{"APC"}, 650, 660}});
    {
        // The inner block destroys this list before Start, so only the file on disk carries "KEPT"
        // into the window.
        auto lib = Load(DefaultFile());
        lib->GetSpectrum("APC")->Smiles = "KEPT";
        lib->SaveToFile(DefaultFile());
    }
    // The table's name is written "F I T C" and its formula has spaces, yet both match FITC, so
    // the lookup and the stored formula ignore spaces. The SMILES value sits in the seventh
    // column, after three unused ones.
    ASSERT_TRUE(support::WriteFile(DataDir() + "DyeSmiles.csv",
                                   "Name,IUPAC,Formula,a,b,c,SMILES\n"
                                   "F I T C,fluorescein iupac,C 21 H11NO5S,,,,C1=CC\n"
                                   "APC,apc iupac,X,,,,OTHER\n"));
    Start();
    const spectra::TQZSpectrum* fitc = Lib().GetSpectrum("FITC");
    EXPECT_EQ(fitc->Smiles, "C1=CC");
    EXPECT_EQ(fitc->Formula, "C21H11NO5S");
    EXPECT_EQ(fitc->IUPAC, "fluorescein iupac");
    // Only empty fields are filled: APC's stored "KEPT" wins over the table's "OTHER".
    EXPECT_EQ(Lib().GetSpectrum("APC")->Smiles, "KEPT");
    EXPECT_EQ(Lib().GetSpectrum("PE")->Smiles, "");
    // In memory only: the file is not written by loading.
    EXPECT_EQ(Load(DefaultFile())->GetSpectrum("FITC")->Smiles, "");
}

// ------------------------------------------------------------------------ building from a folder

// The sample dyes, each exported as its own CSV file, give back a library with the same curves.
TEST_F(LibraryCommandsTest, NewDbFromTheSampleDyesExportedAsCsvEqualsTheOriginal) {
    // The sample dye table is read from the source tree named by LUMORA_SOURCE_DIR. The
    // at-least-100 check catches a wrong or empty path before the long comparison runs.
    const auto facts =
        dyelib::ReadDyeTable(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/sources/dyes.csv");
    ASSERT_GE(facts.size(), 100u);
    spectra::TLumoraList original;
    for (const auto& f : facts) {
        // The import cuts names at the first "_": those dyes cannot come back under their own
        // names. A "/" comes back as "-" (PE/Cy7 as PE-Cy7).
        if (!f.name.contains(u'_'))
            original.Add(dyelib::MakeDye(f));
    }
    const QString folder = home.path() + "/exported";
    QDir().mkpath(folder);
    // The sample curves lie on 300..900 nm in 1 nm steps with a largest value of 1; each value is
    // written with 5 significant digits, and at a scale of 10000 the 3 decimals keep values down
    // to 1e-7.
    ExportTo(original, folder, 300, 900, 1, 10000, {});
    // No InstallLibrary, so the window starts with no library and New DB builds one from the
    // folder alone.
    Start(); // no library yet
    // Stored before the command, so the folder dialog opens at this folder and a bare OK picks it.
    Settings().WriteString(u"Main", u"SpectraDir", folder);
    // The callback runs when the next modal dialog appears. Here that is the folder picker,
    // checked by its title before OK is clicked.
    support::WhenModal([](QWidget* w) {
        auto* dialog = qobject_cast<app::TSelDirForm*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select Directory where Spectra are");
        dialog->OkBtn->click(); // the tree opened at the stored folder
    });
    // Queued for the save dialog that New DB opens after the folder is chosen.
    ui->QueueAnswer(std::optional<QString>(DataDir() + "Built.stream"));
    Run(Command::NewDb);
    ASSERT_NE(window->State().Library(), nullptr);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Lib().DBFile, DataDir() + "Built.stream");
    // The folder is stored back after it is chosen, so it is still the one the test set.
    EXPECT_EQ(Settings().ReadString(u"Main", u"SpectraDir", ""), folder);
    ASSERT_EQ(Lib().Count(), original.Count());
    for (const spectra::TQZSpectrum* dye : original) {
        SCOPED_TRACE(dye->Dye().toStdString());
        // Characters that a file name cannot hold became "-" on export, so each dye is looked up
        // under that name.
        const QString name = common::ReplaceInvalidFileNameChars(dye->Dye(), u'-');
        const spectra::TQZSpectrum* back = Lib().GetSpectrum(name);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Dye(), name);
        for (const auto& [mine, theirs] :
             {std::pair{&back->ex, &dye->ex}, std::pair{&back->em, &dye->em}}) {
            // A file of spectra holds no zero values: every other point comes back.
            std::vector<common::TPointF> expected;
            for (const auto& p : theirs->Points())
                if (p.Y != 0)
                    expected.push_back(p);
            ASSERT_EQ(mine->Count(), int(expected.size()));
            for (int i = 0; i < mine->Count(); ++i) {
                EXPECT_EQ((*mine)[i].X, expected[size_t(i)].X);
                // Five significant digits round a value by at most half a unit in its fifth digit,
                // at most 5e-5 of it (1.00005 becomes 1.0000 or 1.0001). A bound of 6e-5 of the
                // value leaves room for float error on top of that.
                EXPECT_NEAR((*mine)[i].Y, expected[size_t(i)].Y, 6e-5f * expected[size_t(i)].Y);
            }
        }
    }
    // Written Z first.
    const QStringList names = Load(DataDir() + "Built.stream")->DyesAsArray();
    // Descending order means the first name compares greater than the last, case ignored.
    EXPECT_GT(names.front().compare(names.back(), Qt::CaseInsensitive), 0);
}

TEST_F(LibraryCommandsTest, UpdateDbReadsTextFilesBeforeCsvFilesAndMergesIntoTheLibrary) {
    // Two dyes in the library: APC gets new curves and PE must come through untouched.
    InstallLibrary({{{"PE"}, 565, 578}, {{"APC"}, 650, 660}});
    const QString folder = home.path() + "/spectra";
    QDir().mkpath(folder + "/deeper");
    // A single-curve text file and a CSV file for the same new dye: the CSV comes second and wins.
    ASSERT_TRUE(support::WriteFile(folder + "/Newdye em.txt", "500\t1\n510\t3\n520\t1\n"));
    ASSERT_TRUE(support::WriteFile(folder + "/Newdye.csv",
                                   "WL,Ex,Em\n400,1,0\n410,2,0\n600,0,2\n610,0,4\n620,0,2\n"));
    // New curves for a dye the library holds.
    ASSERT_TRUE(support::WriteFile(folder + "/APC.csv", "WL,Ex,Em\n640,1,0\n700,0,1\n710,0,3\n"));
    // A dye named "Extra.csv" by its text file keeps no ".csv" in its name.
    ASSERT_TRUE(support::WriteFile(folder + "/Extra.csv em.txt", "700,5\n710,10\n720,5\n"));
    // A CSV file in a subfolder. The check at 468 shows subfolders are not searched.
    ASSERT_TRUE(support::WriteFile(folder + "/deeper/Hidden.csv", "WL,Ex,Em\n500,1,1\n"));
    Start();
    Settings().WriteString(u"Main", u"SpectraDir", folder);
    support::WhenModal([](QWidget* w) { qobject_cast<app::TSelDirForm*>(w)->OkBtn->click(); });
    ui->QueueAnswer(std::optional<QString>(DataDir() + "Updated.stream"));
    // Update DB merges into a copy of the shown library and asks where to save it.
    Run(Command::UpdateDb);
    EXPECT_TRUE(Messages().empty());
    // Count 4 is PE and APC from the library plus Newdye and Extra from the folder. Hidden is not
    // there.
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: Updated Dyes Count = 4");
    spectra::TQZSpectrum* added = Lib().GetSpectrum("Newdye");
    ASSERT_NE(added, nullptr);
    // The text file peaks at 510 and the CSV at 610, so 610 shows the CSV was read last and
    // replaced the curve.
    EXPECT_FLOAT_EQ(added->em.MaxPeakWL(), 610); // the CSV's curve, read after the text file
    EXPECT_EQ(Lib().GetSpectrum("Hidden"), nullptr);
    for (const spectra::TQZSpectrum* dye : Lib())
        EXPECT_FALSE(dye->Dye().contains(".csv")) << dye->Dye().toStdString();
    // Descending order again: P, N, E, A.
    EXPECT_EQ(Lib().DyesAsArray(), QStringList({"PE", "Newdye", "Extra", "APC"}));
    // The CSV's emission peaks at 710, so APC's old curve was replaced.
    EXPECT_FLOAT_EQ(Lib().GetSpectrum("APC")->em.MaxPeakWL(), 710);
    // The default file is untouched; the window shows the new file.
    EXPECT_EQ(Load(DefaultFile())->Count(), 2);
}

TEST_F(LibraryCommandsTest, CommandsThatCopyTheLibraryNeedOne) {
    Start();
    // The answer for an SVG file is queued, but with no library both commands stop with the same
    // message before copying anything.
    ui->QueueAnswer(std::optional<QString>(qEnvironmentVariable("LUMORA_SOURCE_DIR") +
                                           "/tests/spectra/svg_import/data/svg_two_curves.svg"));
    Run(Command::ReadSvg);
    Run(Command::UpdateDb);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0][0], "Source is nil");
    EXPECT_EQ(Messages()[1][0], "Source is nil");
    // The window still has no library after either command.
    EXPECT_EQ(window->State().Library(), nullptr);
}

TEST_F(LibraryCommandsTest, NewDbWithoutSpectraInTheFolderWritesNothing) {
    InstallLibrary();
    const QString folder = home.path() + "/empty";
    QDir().mkpath(folder);
    Start();
    // The library pointer and a snapshot of every file are taken before the command, to show it
    // changed neither.
    const spectra::TLumoraList* before = window->State().Library();
    const auto files = Snapshot(home.path());
    Settings().WriteString(u"Main", u"SpectraDir", folder);
    support::WhenModal([](QWidget* w) { qobject_cast<app::TSelDirForm*>(w)->OkBtn->click(); });
    Run(Command::NewDb);
    EXPECT_EQ(window->State().Library(), before);
    ASSERT_EQ(Messages().size(), 1u);
    // An empty folder ends the command at the message: no save dialog, and no file written.
    EXPECT_TRUE(Messages()[0][0].startsWith("No spectra found in"));
    for (const auto& call : ui->Calls())
        EXPECT_NE(call.name, "SaveFileName");
    auto after = Snapshot(home.path());
    // Choosing the folder writes it to the settings file, so that one file is left out of the
    // comparison.
    after.erase(common::Folders().IniName); // the chosen folder is remembered
    auto expected = files;
    expected.erase(common::Folders().IniName);
    EXPECT_EQ(after, expected);
}

// Files that give no dye are skipped, counted and named with the reason; the rest is imported.
TEST_F(LibraryCommandsTest, UpdateDbSaysWhichFilesItSkippedAndWhy) {
    // One dye in the library, so the saved list shows exactly what the folder added.
    InstallLibrary({{{"PE"}, 565, 578}});
    const QString folder = home.path() + "/spectra";
    QDir().mkpath(folder);
    // Of the four files only this one gives a dye. The other three cover the three reasons for
    // skipping: no numbers, a name without " em" or " ex", and a CSV file whose emission column
    // holds only zeros.
    ASSERT_TRUE(support::WriteFile(folder + "/Good em.txt", "500\t1\n510\t3\n520\t1\n"));
    ASSERT_TRUE(support::WriteFile(folder + "/Empty em.txt", "no numbers here\n"));
    ASSERT_TRUE(support::WriteFile(folder + "/notes.txt", "500\t1\n"));
    ASSERT_TRUE(support::WriteFile(folder + "/table.csv", "WL,Ex,Em\n400,1,0\n410,2,0\n"));
    Start();
    Settings().WriteString(u"Main", u"SpectraDir", folder);
    support::WhenModal([](QWidget* w) { qobject_cast<app::TSelDirForm*>(w)->OkBtn->click(); });
    ui->QueueAnswer(std::optional<QString>(DataDir() + "Updated.stream"));
    Run(Command::UpdateDb);
    // All skipped files go into one warning, which gives their count and one line per file with
    // its reason.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], QStringList({"3 files were skipped:\n"
                                          "Empty em.txt: no wavelength and intensity lines\n"
                                          "notes.txt: the name does not end in \" em\" or \" ex\"\n"
                                          "table.csv: no emission spectrum",
                                          "Warning"}));
    // The message comes before the save dialog, and the usable file is in the saved library.
    EXPECT_EQ(ui->Calls().back().name, "SaveFileName");
    EXPECT_EQ(Lib().DyesAsArray(), QStringList({"PE", "Good"}));

    // Nothing usable at all: the same list under "No spectra found", and no save dialog.
    QFile::remove(folder + "/Good em.txt");
    ui->ClearCalls();
    support::WhenModal([](QWidget* w) { qobject_cast<app::TSelDirForm*>(w)->OkBtn->click(); });
    Run(Command::UpdateDb);
    // Exactly one call, the message. The folder dialog is a real widget and not a recorded call,
    // and no save dialog follows.
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args.value(0),
              "No spectra found in " + folder +
                  "\n3 files were skipped:\n"
                  "Empty em.txt: no wavelength and intensity lines\n"
                  "notes.txt: the name does not end in \" em\" or \" ex\"\n"
                  "table.csv: no emission spectrum");
    // The failed second update keeps the file the first one saved.
    EXPECT_EQ(Lib().DBFile, DataDir() + "Updated.stream");
}

// ------------------------------------------------------------------------ SVG charts

TEST_F(LibraryCommandsTest, ReadSvgReplacesKnownDyesAndAddsNewOnes) {
    // The default ten dyes include FITC with the synonym Fluorescein, which the chart names.
    InstallLibrary();
    Start();
    const QString svgDir =
        qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tests/spectra/svg_import/data/";
    // Fluorescein is a synonym of FITC: its curves are replaced; PE-Cy5 is new.
    ui->QueueAnswer(
        std::optional<QString>(svgDir + "svg_two_curves.svg\n" + svgDir + "svg_three_curves.svg"));
    ui->QueueAnswer(std::optional<QString>(DataDir() + "FromSvg.stream"));
    Run(Command::ReadSvg);
    EXPECT_TRUE(Messages().empty());
    // Eleven is the ten library dyes plus PE-Cy5. Fluorescein replaced FITC's curves instead of
    // adding a dye.
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: FromSvg Dyes Count = 11");
    spectra::TQZSpectrum* fitc = Lib().GetSpectrum("FITC");
    // The point counts come from the charts, so the old curves are gone rather than merged.
    EXPECT_EQ(fitc->ex.Count(), 13);
    EXPECT_EQ(fitc->em.Count(), 17);
    EXPECT_FLOAT_EQ(fitc->ex.MaxPeakWL(), 490);
    const spectra::TQZSpectrum* tandem = Lib().GetSpectrum("PE-Cy5");
    ASSERT_NE(tandem, nullptr);
    // The tallest emission value must be exactly 1, so imported curves are scaled to a top of 1.
    float top = 0;
    for (const auto& p : tandem->em.Points())
        top = std::max(top, p.Y);
    EXPECT_FLOAT_EQ(top, 1.0f); // normalized
    EXPECT_EQ(Load(DataDir() + "FromSvg.stream")->Count(), 11);
}

TEST_F(LibraryCommandsTest, ReadSvgSkipsChartsWithoutADyeAndSaysWhich) {
    InstallLibrary();
    Start();
    const QString svgDir =
        qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tests/spectra/svg_import/data/";
    const QString blank = home.path() + "/blank.svg";
    // An svg element with nothing inside gives no curve and so no dye.
    ASSERT_TRUE(support::WriteFile(blank, "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"));
    ui->QueueAnswer(std::optional<QString>(blank + "\n" + svgDir + "svg_three_curves.svg"));
    ui->QueueAnswer(std::optional<QString>(DataDir() + "FromSvg.stream"));
    Run(Command::ReadSvg);
    ASSERT_EQ(Messages().size(), 1u);
    // A skipped chart is a warning, not an error: the other file is still imported and saved.
    EXPECT_EQ(Messages()[0][1], "Warning");
    EXPECT_TRUE(Messages()[0][0].contains("blank.svg"));
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: FromSvg Dyes Count = 11");
    // No dye is added with an empty name for the blank chart.
    for (const spectra::TQZSpectrum* dye : Lib())
        EXPECT_FALSE(dye->Dye().isEmpty());
}

// Only files without a dye: after saying so there is nothing new to save, so no save dialog.
TEST_F(LibraryCommandsTest, ReadSvgWithoutAnyDyeOffersNoSave) {
    InstallLibrary();
    Start();
    const spectra::TLumoraList* before = window->State().Library();
    const QString blank = home.path() + "/blank.svg";
    ASSERT_TRUE(support::WriteFile(blank, "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"));
    ui->QueueAnswer(std::optional<QString>(blank));
    Run(Command::ReadSvg);
    // Exactly two calls: the file choice and the warning. No save dialog follows, because nothing
    // was added.
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[0].name, "OpenFileNames");
    EXPECT_EQ(ui->Calls()[1],
              (common::RecordingUiServices::Call{
                  "ShowMessage", {"No dye spectra found in:\n" + blank, "Warning"}}));
    // The window keeps its library object unchanged.
    EXPECT_EQ(window->State().Library(), before);
}

// ------------------------------------------------------------------------ subsets

// The subsets box names the file the window shows, whichever command opened it.
TEST_F(LibraryCommandsTest, TheSubsetsBoxFollowsTheShownFile) {
    InstallLibrary();
    WriteSubset("Set A", {{{"Cy5"}, 649, 666}});
    const QString elsewhere = home.path() + "/Other.stream";
    MakeLibrary({{{"PE"}, 565, 578}})->SaveToFile(elsewhere);
    Start();
    // Item 0 is the whole library and item 1 the subset "Set A". Choosing an item loads it at
    // once.
    QComboBox* box = &support::Child<QComboBox>(*window, "Subsets");
    box->setCurrentIndex(1);
    ASSERT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: Set A Dyes Count = 1");

    // A file outside the subsets folder: no item of the box stands for it.
    ui->QueueAnswer(std::optional<QString>(elsewhere));
    Run(Command::OpenDb);
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: Other Dyes Count = 1");
    // A file outside the subsets folder matches no item, so the box shows no choice (index -1)
    // instead of its last one.
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->currentText(), "");

    ui->QueueAnswer(std::optional<QString>(DefaultFile()));
    Run(Command::OpenDb);
    // The default file matches item 0, whatever its file name, and a file in the subsets folder
    // matches its item.
    EXPECT_EQ(box->currentText(), "Default DB");
    ui->QueueAnswer(std::optional<QString>(SubSets() + "Set A.stream"));
    Run(Command::OpenDb);
    EXPECT_EQ(box->currentText(), "Set A");

    // New Db shows the file it built.
    const QString folder = home.path() + "/spectra";
    QDir().mkpath(folder);
    // A one-dye folder, so the built file holds only Newdye.
    ASSERT_TRUE(support::WriteFile(folder + "/Newdye.csv", "WL,Ex,Em\n400,1,0\n600,0,2\n"));
    Settings().WriteString(u"Main", u"SpectraDir", folder);
    support::WhenModal([](QWidget* w) { qobject_cast<app::TSelDirForm*>(w)->OkBtn->click(); });
    ui->QueueAnswer(std::optional<QString>(DataDir() + "Built.stream"));
    Run(Command::NewDb);
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: Built Dyes Count = 1");
    // The built file lies outside the subsets folder, so again no item is chosen.
    EXPECT_EQ(box->currentIndex(), -1);

    // Choosing an item again loads it as before.
    box->setCurrentIndex(1);
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: Set A Dyes Count = 1");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LibraryCommandsTest, AddSetShowsTheNewSubsetAndDefaultDbBringsTheChecksBack) {
    InstallLibrary();
    Start();
    // These three checked dyes become the subset.
    for (const char* name : {"PE", "APC", "DAPI"})
        Check(name);
    ui->QueueAnswer(std::optional<QString>("Set A"));
    // The queued answer is the name typed for the new subset.
    Run(Command::AddSubset);
    ASSERT_TRUE(QFileInfo::exists(SubSets() + "Set A.stream"));
    QComboBox* box = &support::Child<QComboBox>(*window, "Subsets");
    EXPECT_EQ(box->currentText(), "Set A");
    EXPECT_EQ(box->itemText(0), "Default DB");
    // The window switches to the new subset at once, and the caption counts only its three dyes.
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: Set A Dyes Count = 3");
    ASSERT_EQ(Model().rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(Model().IsChecked(r));
    // The table's own counter shows the same three checks.
    EXPECT_EQ(
        support::Child<QLabel>(support::Child<lumora::app::DyeTableView>(*window), "SelectedCount")
            .text(),
        "Selected 3");

    // Back to the whole library: the dyes checked in the subset are checked there.
    box->setCurrentIndex(0);
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: LumoraDB Dyes Count = 10");
    QStringList checked = CheckedNames();
    checked.sort();
    EXPECT_EQ(checked, QStringList({"APC", "DAPI", "PE"}));

    // Choosing the subset again loads it with the checks of the moment.
    Lib().CheckAll(false);
    Check("PE");
    box->setCurrentIndex(1);
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: Set A Dyes Count = 3");
    EXPECT_EQ(CheckedNames(), QStringList{"PE"});
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LibraryCommandsTest, AddSetAsksBeforeOverwritingAndKeepsTypedNamesInsideTheFolder) {
    InstallLibrary();
    WriteSubset("Old", {{{"Cy5"}, 649, 666}});
    Start();
    Check("PE");
    // The old bytes are kept so that the check at 701 can show No wrote nothing at all.
    const QByteArray old = support::ReadFile(SubSets() + "Old.stream");
    ui->QueueAnswer(std::optional<QString>("Old"));
    ui->QueueAnswer(DialogAnswer::No);
    Run(Command::AddSubset);
    EXPECT_EQ(support::ReadFile(SubSets() + "Old.stream"), old);
    EXPECT_EQ(ui->Calls().back().args.front(), "Set Exists. Overwrite?");
    // After No the window stays on the whole library.
    EXPECT_EQ(Lib().Count(), 10);

    // A typed name never reaches outside the subsets folder.
    ui->QueueAnswer(std::optional<QString>("../../escaped/x"));
    Run(Command::AddSubset);
    EXPECT_FALSE(QFileInfo::exists(DataDir() + "escaped"));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/Documents/escaped"));
    const QStringList sets = app::SubsetNames(SubSets());
    // Two subsets: Old and the one just written under the replaced name.
    EXPECT_EQ(sets.size(), 2);
    // PE was the only checked dye, so the new subset holds one dye and the window now shows it.
    EXPECT_EQ(window->State().Library()->Count(), 1);
    // The shown file lies directly in the subsets folder.
    EXPECT_EQ(QFileInfo(Lib().DBFile).absolutePath() + "/", SubSets());

    // "../escape": one file in the folder, named in the caption and the box alike.
    Check("PE");
    ui->QueueAnswer(std::optional<QString>("../escape"));
    Run(Command::AddSubset);
    // "../escape" becomes ".._escape": the dots stay but the slash does not, so the file stays in
    // the folder.
    EXPECT_TRUE(QFileInfo::exists(SubSets() + ".._escape.stream"));
    EXPECT_FALSE(QFileInfo::exists(DataDir() + "escape.stream"));
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: .._escape Dyes Count = 1");
    EXPECT_EQ(support::Child<QComboBox>(*window, "Subsets").currentText(), ".._escape");
    // A dot in a name stays in the caption.
    Check("PE");
    ui->QueueAnswer(std::optional<QString>("v1.2"));
    Run(Command::AddSubset);
    // Only the ".stream" ending is taken off the caption, not everything after the first dot.
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: v1.2 Dyes Count = 1");

    // Yes overwrites.
    Check("PE");
    ui->QueueAnswer(std::optional<QString>("Old"));
    ui->QueueAnswer(DialogAnswer::Yes);
    Run(Command::AddSubset);
    // Yes replaces Old's Cy5 with the one checked dye.
    EXPECT_EQ(Load(SubSets() + "Old.stream")->DyesAsArray(), QStringList{"PE"});
}

TEST_F(LibraryCommandsTest, ASubsetThatCannotBeReadKeepsTheLibraryAndTheBoxChoice) {
    InstallLibrary();
    QDir().mkpath(SubSets());
    // A file in the subsets folder that is not a library still appears in the box, named after the
    // file.
    ASSERT_TRUE(support::WriteFile(SubSets() + "Broken.stream", "not a library"));
    Start();
    const spectra::TLumoraList* before = window->State().Library();
    QComboBox* box = &support::Child<QComboBox>(*window, "Subsets");
    ASSERT_EQ(box->itemText(1), "Broken");
    box->setCurrentIndex(1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0][1], "Error");
    EXPECT_TRUE(Messages()[0][0].contains(SubSets() + "Broken.stream"))
        << Messages()[0][0].toStdString();
    EXPECT_EQ(window->State().Library(), before);
    // The box goes back to item 0, so it keeps naming the library that is still shown.
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: LumoraDB Dyes Count = 10");
}

TEST_F(LibraryCommandsTest, DelSetDoesNothing) {
    InstallLibrary();
    WriteSubset("Keep", {{{"Cy5"}, 649, 666}});
    Start();
    const auto files = Snapshot(home.path());
    const spectra::TLumoraList* before = window->State().Library();
    // The command leaves files and library as they were and asks nothing: no dialog or message is
    // recorded.
    Run(Command::DeleteSubset);
    EXPECT_EQ(window->State().Library(), before);
    EXPECT_EQ(Snapshot(home.path()), files);
    EXPECT_TRUE(ui->Calls().empty());
}

// ------------------------------------------------------------------------ cancelled dialogs

TEST_F(LibraryCommandsTest, CancellingAnyDialogChangesNothing) {
    InstallLibrary();
    WriteSubset("Keep", {{{"Cy5"}, 649, 666}});
    const QString folder = home.path() + "/spectra";
    QDir().mkpath(folder);
    ASSERT_TRUE(support::WriteFile(folder + "/Newdye.csv", "WL,Ex,Em\n400,1,0\n600,0,2\n"));
    Start();
    Settings().WriteString(u"Main", u"SpectraDir", folder);
    Check("FITC");
    // Pointer, caption, serialized bytes, checks and files are all taken before the cancellations
    // and compared after each one.
    const spectra::TLumoraList* library = window->State().Library();
    const QString caption = window->windowTitle();
    // The whole library is serialized to memory, so a change to any dye, not only a swapped
    // pointer, makes the bytes differ.
    const QByteArray libraryBytes = [&] {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        Lib().SaveToStream(b);
        return b.data();
    }();
    const auto files = Snapshot(home.path());
    // Clicks Cancel on the folder picker that New DB and Update DB open first.
    const auto cancelFolderDialog = [] {
        support::WhenModal(
            [](QWidget* w) { qobject_cast<app::TSelDirForm*>(w)->CancelBtn->click(); });
    };
    struct Case {
        const char* what;
        Command command;
        std::function<void()> answer;
    };
    // An empty answer stands for the user cancelling a file or text dialog.
    const std::optional<QString> none;
    const std::vector<Case> cases = {
        {"open", Command::OpenDb, [&] { ui->QueueAnswer(none); }},
        {"save", Command::SaveDb, [&] { ui->QueueAnswer(none); }},
        {"new: folder", Command::NewDb, cancelFolderDialog},
        {"update: folder", Command::UpdateDb, cancelFolderDialog},
        {"new: save", Command::NewDb,
         [&] {
             // OK on the folder picker, then cancel on the save dialog that follows: the folder
             // was read, but nothing may be kept.
             support::WhenModal(
                 [](QWidget* w) { qobject_cast<app::TSelDirForm*>(w)->OkBtn->click(); });
             ui->QueueAnswer(none);
         }},
        {"update: save", Command::UpdateDb,
         [&] {
             support::WhenModal(
                 [](QWidget* w) { qobject_cast<app::TSelDirForm*>(w)->OkBtn->click(); });
             ui->QueueAnswer(none);
         }},
        {"svg: files", Command::ReadSvg, [&] { ui->QueueAnswer(none); }},
        {"svg: save", Command::ReadSvg,
         [&] {
             // A real chart file, so Read SVG gets as far as the save dialog before the cancel.
             ui->QueueAnswer(
                 std::optional<QString>(qEnvironmentVariable("LUMORA_SOURCE_DIR") +
                                        "/tests/spectra/svg_import/data/svg_three_curves.svg"));
             ui->QueueAnswer(none);
         }},
        {"add set: name", Command::AddSubset, [&] { ui->QueueAnswer(none); }},
        {"add set: overwrite", Command::AddSubset,
         [&] {
             // "Keep" exists, so the overwrite question comes up, and No stops the command.
             ui->QueueAnswer(std::optional<QString>("Keep"));
             ui->QueueAnswer(DialogAnswer::No);
         }},
        {"edit: discard", Command::EditDye,
         [] {
             // The fields are changed before Discard, so the check shows discarding drops typed
             // changes as well.
             support::WhenModal([](QWidget* w) {
                 auto* form = qobject_cast<app::TDyeEditForm*>(w);
                 form->Formula->setText("C2H6O");
                 form->Dye->setText("Renamed");
                 form->DiscardBtn->click();
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.answer();
        Run(c.command);
        // All queued answers were taken, so each command really reached the dialog the case
        // cancels.
        EXPECT_TRUE(ui->AllAnswersUsed());
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(window->State().Library(), library);
        EXPECT_EQ(window->windowTitle(), caption);
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        Lib().SaveToStream(b);
        EXPECT_EQ(b.data(), libraryBytes);
        EXPECT_EQ(CheckedNames(), QStringList{"FITC"});
        auto now = Snapshot(home.path());
        // The settings file is left out because the folder picker stores the folder before the
        // cancel.
        now.erase(common::Folders().IniName); // the folder dialog remembers the folder
        auto expected = files;
        expected.erase(common::Folders().IniName);
        EXPECT_EQ(now, expected);
    }
}

// ------------------------------------------------------------------------ editing a dye

TEST_F(LibraryCommandsTest, AnEditReachesTheLibraryEverySubsetHoldingTheDyeAndTheReference) {
    InstallLibrary();
    // Subset A holds the edited dye by its name with AF488 as a synonym. B holds a separate dye
    // named AF488. C lacks it. D holds it but cannot be written.
    WriteSubset("A by name", {{{"Alexa Fluor 488", "AF488"}, 495, 519}, {{"PE"}, 565, 578}});
    WriteSubset("B by synonym", {{{"AF488"}, 495, 519}});
    WriteSubset("C without it", {{{"APC"}, 650, 660}});
    WriteSubset("D read-only", {{{"Alexa Fluor 488", "AF488"}, 495, 519}});
    const QByteArray otherDye = support::ReadFile(SubSets() + "B by synonym.stream");
    const QByteArray untouched = support::ReadFile(SubSets() + "C without it.stream");
    const QByteArray readOnly = support::ReadFile(SubSets() + "D read-only.stream");
    // Declared before Start, so the destructor, which runs even after GTEST_SKIP, makes the file
    // writable again for cleanup.
    UnwritableFile guard(SubSets() + "D read-only.stream");
    // Where permissions do not stop the writer, D could not show a failed write, so the test is
    // skipped rather than failed.
    if (!guard.Unwritable())
        GTEST_SKIP() << "this file system lets the test user write any file";
    Start();
    // The editor opens on the checked dye.
    Check("Alexa Fluor 488");
    support::WhenModal([](QWidget* w) {
        auto* form = qobject_cast<app::TDyeEditForm*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Dye->text(), "Alexa Fluor 488");
        // The formula is typed with spaces and saved as "C2H6O", so spaces are taken out.
        form->Formula->setText("C 2 H 6 O");
        form->OkBtn->click();
    });
    Run(Command::EditDye);

    // The edit reaches the window, the default file, the reference library and subset A.
    EXPECT_EQ(Lib().GetSpectrum("Alexa Fluor 488")->Formula, "C2H6O");
    EXPECT_EQ(Load(DefaultFile())->GetSpectrum("Alexa Fluor 488")->Formula, "C2H6O");
    EXPECT_EQ(spectra::ReferenceLibrary()->GetSpectrum("Alexa Fluor 488")->Formula, "C2H6O");
    const auto a = Load(SubSets() + "A by name.stream");
    EXPECT_EQ(a->GetSpectrum("Alexa Fluor 488")->Formula, "C2H6O");
    // Other dyes in the same subset keep their data.
    EXPECT_EQ(a->GetSpectrum("PE")->Formula, "");
    // A dye named like a synonym of the edited one is another dye: it keeps its own data.
    EXPECT_EQ(support::ReadFile(SubSets() + "B by synonym.stream"), otherDye);
    EXPECT_EQ(support::ReadFile(SubSets() + "C without it.stream"), untouched);
    // The unwritable subset keeps its bytes, and the rest of the write-through still goes ahead.
    EXPECT_EQ(support::ReadFile(SubSets() + "D read-only.stream"), readOnly);
    // One clear error naming the file that kept its old text; no temporary file left behind.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0][1], "Error");
    EXPECT_TRUE(Messages()[0][0].contains("D read-only.stream")) << Messages()[0][0].toStdString();
    // Only the subset that failed is named, not the ones written.
    EXPECT_FALSE(Messages()[0][0].contains("A by name"));
    // Exactly the four subset files remain, so no temporary file is left from the failed write.
    QStringList left = QDir(SubSets()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, QStringList({"A by name.stream", "B by synonym.stream", "C without it.stream",
                                 "D read-only.stream"}));
}

TEST_F(LibraryCommandsTest, RenamingADyeStillReachesTheSubsetsThatKnowItsOldName) {
    InstallLibrary();
    // The subset knows the dye as FITC with Fluorescein as a synonym.
    WriteSubset("Old name", {{{"FITC", "Fluorescein"}, 494, 520}});
    Start();
    Check("FITC");
    support::WhenModal([](QWidget* w) {
        auto* form = qobject_cast<app::TDyeEditForm*>(w);
        // The name and the synonym swap, so the subset's dye must be found by its name before the
        // edit.
        form->Dye->setText("Fluorescein");
        form->S1->setText("FITC");
        form->OkBtn->click();
    });
    Run(Command::EditDye);
    EXPECT_TRUE(Messages().empty());
    const auto set = Load(SubSets() + "Old name.stream");
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ((*set)[0].Dye(), "Fluorescein");
    // Looking up "FITC" still finds the dye, now named Fluorescein, because FITC became its
    // synonym.
    EXPECT_EQ(Load(DefaultFile())->GetSpectrum("FITC")->Dye(), "Fluorescein");
}

TEST_F(LibraryCommandsTest, EditWithoutACheckedDyeOpensNothing) {
    InstallLibrary();
    Start();
    // Nothing is checked, so no editor opens and no message is recorded.
    Run(Command::EditDye);
    EXPECT_TRUE(window->findChildren<app::TDyeEditForm*>().isEmpty());
    EXPECT_TRUE(ui->Calls().empty());
}

// A subset dye is the edited dye when it carries its name, now or before the edit; a different
// dye that happens to be named like one of its synonyms is left alone.
TEST_F(LibraryCommandsTest, AnEditReachesSubsetsByTheDyesNameNotByItsSynonyms) {
    InstallLibrary();
    // The subset spells the name "fitc" in lower case and still gets the edit, so names match
    // without regard to case.
    WriteSubset("Same dye", {{{"fitc"}, 494, 520}, {{"PE"}, 565, 578}});
    // A separate dye named like FITC's synonym Fluorescein, whose bytes must stay as they were.
    WriteSubset("Other dye", {{{"Fluorescein"}, 490, 515}});
    const QByteArray other = support::ReadFile(SubSets() + "Other dye.stream");
    Start();
    Check("FITC");
    support::WhenModal([](QWidget* w) {
        auto* form = qobject_cast<app::TDyeEditForm*>(w);
        ASSERT_NE(form, nullptr);
        // The editor shows Fluorescein as FITC's first synonym: it is the same word the other
        // subset uses as a name.
        EXPECT_EQ(form->S1->text(), "Fluorescein");
        form->Formula->setText("C21H11NO5S");
        form->OkBtn->click();
    });
    Run(Command::EditDye);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Load(SubSets() + "Same dye.stream")->GetSpectrum("FITC")->Formula, "C21H11NO5S");
    EXPECT_EQ(support::ReadFile(SubSets() + "Other dye.stream"), other);
}

// When the library file cannot take the edit, no subset gets it either: the files on disk keep
// agreeing with each other, and the message names the library file.
TEST_F(LibraryCommandsTest, AnEditTheLibraryFileCannotTakeReachesNoSubset) {
    InstallLibrary();
    WriteSubset("Has FITC", {{{"FITC", "Fluorescein"}, 494, 520}});
    Start();
    // The library file gives way to a folder of its name: no file can be written there.
    ASSERT_TRUE(QFile::remove(DefaultFile()));
    ASSERT_TRUE(QDir().mkpath(DefaultFile()));
    // Taken after the folder exists. The snapshot lists files only, so the empty folder adds
    // nothing to it.
    const auto files = Snapshot(home.path());
    Check("FITC");
    support::WhenModal([](QWidget* w) {
        auto* form = qobject_cast<app::TDyeEditForm*>(w);
        ASSERT_NE(form, nullptr);
        form->Formula->setText("C2H6O");
        form->OkBtn->click();
    });
    Run(Command::EditDye);
    // No file changed: the subset was not written once the library file had failed.
    EXPECT_EQ(Snapshot(home.path()), files);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0][1], "Error");
    EXPECT_TRUE(Messages()[0][0].contains(DefaultFile())) << Messages()[0][0].toStdString();
    // The message names the library file and not the subset that was never written.
    EXPECT_FALSE(Messages()[0][0].contains("Has FITC"));
}

TEST_F(LibraryCommandsTest, TheEditorRefusesAnEmptyDyeName) {
    InstallLibrary();
    WriteSubset("Has FITC", {{{"FITC"}, 494, 520}});
    Start();
    Check("FITC");
    // The snapshot is taken after the check mark, which lives in memory only.
    const auto files = Snapshot(home.path());
    std::vector<bool> stillOpen;
    support::WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<app::TDyeEditForm*>(w);
        ASSERT_NE(form, nullptr);
        // A name of spaces counts as empty, so it is refused like "".
        form->Dye->setText("   ");
        form->S1->setText("Fluorescein");
        form->OkBtn->click();
        // Visibility is recorded after each attempt, so the test can show that both OK and Return
        // leave the form open.
        stillOpen.push_back(form->isVisible());
        // Return in the name field presses the default button, so the refusal holds for both ways
        // of saving.
        QTest::keyClick(form->Dye, Qt::Key_Return); // the default button: Save
        stillOpen.push_back(form->isVisible());
        // Discard closes the form, so Run returns.
        form->DiscardBtn->click();
    });
    Run(Command::EditDye);
    EXPECT_EQ(stillOpen, std::vector<bool>({true, true}));
    const std::vector<QStringList> refused(
        2, QStringList({"The dye needs a name: the Dye field is empty.", "Warning"}));
    // Each attempt gives one warning, two in all.
    EXPECT_EQ(Messages(), refused);
    // The dye keeps its old names: the synonym typed with the empty name was not applied either.
    EXPECT_EQ(Lib().GetSpectrum("FITC")->Synonyms(), QStringList({"FITC", "Fluorescein"}));
    EXPECT_EQ(Snapshot(home.path()), files);

    // A name typed after the refusal is saved.
    ui->ClearCalls();
    support::WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<app::TDyeEditForm*>(w);
        // One refused attempt, then a real name in the same form: the form takes the later OK.
        form->Dye->setText("");
        form->OkBtn->click();
        form->Dye->setText("FITC-2");
        form->OkBtn->click();
    });
    Run(Command::EditDye);
    // One warning from the empty name. The save after it adds none.
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Load(DefaultFile())->GetSpectrum("FITC-2")->Dye(), "FITC-2");
    // The rename also reaches the subset, which still holds one dye.
    EXPECT_EQ(Load(SubSets() + "Has FITC.stream")->DyesAsArray(), QStringList{"FITC-2"});
}

// ------------------------------------------------------------------------ damaged files

// A file that is not a library, or a damaged one, is refused with a message that names it; the
// window keeps its library with the check marks and deletions not saved yet.
TEST_F(LibraryCommandsTest, OpeningAFileThatIsNoLibraryNamesItAndKeepsUnsavedChanges) {
    InstallLibrary();
    const QByteArray library = support::ReadFile(DefaultFile());
    QByteArray noise(4096, '\0');
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(32);
    for (char& b : noise)
        b = char(random());
    // Bytes 4 to 7 hold the count, after the four-byte version, as library.left(4) and mid(8)
    // show.
    noise[7] = char(noise[7] | 0x80); // its second Int32, the dye count, negative: reads no dye
    // -1 as a count, with all four bytes 0xff. Followed by dye blocks it is refused, since bytes
    // remain after a count that reads no dye.
    const QByteArray negativeCount = library.left(4) + QByteArray("\xff\xff\xff\xff", 4);
    const struct {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"noise.stream", noise},
        {"trailing.stream", library + "more"},
        {"negative count then bytes.stream", negativeCount + library.mid(8)},
        {"cut short.stream", library.left(library.size() / 2)},
    };
    Start();
    Check("PE");
    Check("APC");
    // One deletion and two checks that were never saved, so a refused open must keep them in
    // memory.
    Model().DeleteRow(Lib().IndexOf("DAPI"));
    const spectra::TLumoraList* before = window->State().Library();
    const QString caption = window->windowTitle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = home.path() + "/" + c.file;
        ASSERT_TRUE(support::WriteFile(file, c.bytes));
        ui->ClearCalls();
        ui->QueueAnswer(std::optional<QString>(file));
        Run(Command::OpenDb);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0][1], "Error");
        EXPECT_TRUE(Messages()[0][0].startsWith("\"" + file + "\" is not a dye library"))
            << Messages()[0][0].toStdString();
        EXPECT_EQ(window->State().Library(), before);
        EXPECT_EQ(window->windowTitle(), caption);
        // Nine rows: the ten dyes less the deleted DAPI.
        EXPECT_EQ(Model().rowCount(), 9);
        EXPECT_EQ(Lib().IndexOf("DAPI"), -1);
        QStringList checked = CheckedNames();
        checked.sort();
        EXPECT_EQ(checked, QStringList({"APC", "PE"}));
    }
    // An empty library file is a library: it is shown.
    const QString empty = home.path() + "/empty.stream";
    // The version followed by a zero count and no dye bytes: a valid library of no dyes.
    ASSERT_TRUE(support::WriteFile(empty, library.left(4) + QByteArray(4, '\0')));
    ui->QueueAnswer(std::optional<QString>(empty));
    Run(Command::OpenDb);
    // An empty library is shown and counted as 0, unlike the refused files.
    EXPECT_EQ(window->windowTitle(), "Lumora V2.26 Current DB: empty Dyes Count = 0");
}

// ------------------------------------------------------------------------ save dialogs

// Every dialog that saves a library adds the extension itself, so it asks about replacing a
// file for the name that will be written: typing MyLib where MyLib.stream exists asks first.
TEST_F(LibraryCommandsTest, SaveDialogsAskBeforeReplacingALibraryTypedWithoutItsExtension) {
    InstallLibrary();
    const QString folder = home.path() + "/spectra";
    // One CSV file, so New DB writes one dye and Update DB adds one to the ten.
    ASSERT_TRUE(support::WriteFile(folder + "/Newdye.csv", "WL,Ex,Em\n400,1,0\n600,0,2\n"));
    const QString mine = home.path() + "/MyLib.stream";
    MakeLibrary({{{"Cy5"}, 649, 666}})->SaveToFile(mine);
    const QByteArray kept = support::ReadFile(mine);
    Start();
    Settings().WriteString(u"Main", u"SpectraDir", folder);
    // OK on the folder picker that New DB and Update DB open before their save dialog.
    const auto pickFolder = [] {
        support::WhenModal([](QWidget* w) { qobject_cast<app::TSelDirForm*>(w)->OkBtn->click(); });
    };
    const QString svg = qEnvironmentVariable("LUMORA_SOURCE_DIR") +
                        "/tests/spectra/svg_import/data/svg_three_curves.svg";
    const struct {
        const char* what;
        Command command;
        std::function<void()> before;
        // Ten for Save, one for New, eleven for Update (ten plus Newdye) and for SVG (ten plus the
        // chart's new dye).
        int dyes; // in the file after Yes
    } cases[] = {
        {"save", Command::SaveDb, [] {}, 10},
        {"new", Command::NewDb, pickFolder, 1},
        {"update", Command::UpdateDb, pickFolder, 11},
        {"svg", Command::ReadSvg, [&] { ui->QueueAnswer(std::optional<QString>(svg)); }, 11},
    };
    // The question names the file with the extension added, not the name as typed.
    const RecordingUiServices::Call question{
        "Question", {"MyLib.stream already exists.\nDo you want to replace it?", "YesNo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is restored before each case, because a Yes in the case before it replaced the
        // file.
        ASSERT_TRUE(QFile::remove(mine) && support::WriteFile(mine, kept));
        // The default library is reopened, so each case starts from the ten dyes even after a Yes
        // switched the window to MyLib.
        ui->QueueAnswer(std::optional<QString>(DefaultFile()));
        Run(Command::OpenDb);
        const spectra::TLumoraList* shown = window->State().Library();
        for (const DialogAnswer answer : {DialogAnswer::No, DialogAnswer::Yes}) {
            ui->ClearCalls();
            c.before();
            // The name is typed without ".stream" and without the folder picker's help.
            ui->QueueAnswer(std::optional<QString>(home.path() + "/MyLib"));
            ui->QueueAnswer(answer);
            Run(c.command);
            EXPECT_TRUE(ui->AllAnswersUsed());
            const auto& calls = ui->Calls();
            const auto save = std::find_if(calls.begin(), calls.end(), [](const auto& call) {
                return call.name == "SaveFileName";
            });
            ASSERT_NE(save, calls.end());
            // Argument 3 of the save dialog is the default suffix.
            EXPECT_EQ(save->args.value(3), "stream");
            ASSERT_NE(save + 1, calls.end());
            // The question comes straight after the save dialog, before anything is written.
            EXPECT_EQ(*(save + 1), question);
            if (answer == DialogAnswer::No) {
                EXPECT_EQ(support::ReadFile(mine), kept);
                // After No the window keeps the library it had.
                EXPECT_EQ(window->State().Library(), shown);
            } else {
                EXPECT_EQ(Load(mine)->Count(), c.dyes);
                // After Yes the window shows the file it wrote.
                EXPECT_EQ(Lib().DBFile, mine);
            }
        }
    }
    // The typed name was never used on its own: no file without the extension exists.
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/MyLib"));
}

// ------------------------------------------------------------------------ file names

TEST(SubsetPath, TypedNamesBecomeOneFileInTheFolder) {
    // No trailing slash: the function adds the separator itself.
    const QString dir = "/data/QZSubSets";
    // Spaces are trimmed. Slash, backslash, "?" and "*" each become "_". A name that is empty,
    // blank or only ".." gives an empty path.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Set A", "/data/QZSubSets/Set A.stream"},
        {"  padded  ", "/data/QZSubSets/padded.stream"},
        {"../up", "/data/QZSubSets/.._up.stream"},
        {"a/b\\c", "/data/QZSubSets/a_b_c.stream"},
        {"what?*", "/data/QZSubSets/what__.stream"},
        {"", ""},
        {"   ", ""},
        {"..", ""},
    };
    for (const auto& [typed, path] : cases)
        EXPECT_EQ(app::SubsetPath(dir, typed), path) << typed.toStdString();
}

} // namespace
