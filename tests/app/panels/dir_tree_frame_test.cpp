/*
 * Tests for the folder tree frame and for the directory dialog built on it. Free helper functions
 * for captions, network file-system types, subfolder listing and the drive list are checked
 * directly. DirTreeTest then builds a TDirTreeFrame whose drive source is a lambda returning one
 * temporary folder, so LoadRoots shows only that folder, and it records every path passed to
 * OnPathSelected. Tests drive the frame through SetInitialDir, FolderClick, real mouse clicks and
 * the New button, while RecordingUiScope captures message boxes instead of showing them. The
 * dialog tests use WhenModal to act inside the modal loop before Execute returns.
 */
#include "app/library/select_dir_form.h"
#include "app/panels/dir_tree_frame.h"
#include "gtest_qt.h"
#include "support/files.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"
#include "support/when_modal.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::app;
using support::RecordingUiScope;
using support::WhenModal;

namespace {

// Each case pairs a VolumeInfo (root, file-system type, source, label, flag) with its expected
// caption. A network type shows its source in brackets, or "Network" when it has no source. Other
// volumes show their label only when it is non-empty and the flag is true. The flag gates only the
// label: /mnt/smb with the flag false still gets (Network), while /media/cd with label DISC and
// the flag false shows the bare root.
TEST(DirTreeText, DriveCaptions) {
    struct Case {
        VolumeInfo volume;
        QString caption;
    };
    const Case cases[] = {
        {{"/mnt/share", "nfs4", "server:/export", "", true}, "/mnt/share (server:/export)"},
        {{"/mnt/win", "cifs", "//host/data", "", true}, "/mnt/win (//host/data)"},
        {{"/mnt/ssh", "fuse.sshfs", "", "", true}, "/mnt/ssh (Network)"},
        {{"/mnt/smb", "smb3", "", "", false}, "/mnt/smb (Network)"},
        {{"/media/usb", "vfat", "", "STICK", true}, "/media/usb (STICK)"},
        {{"/", "ext4", "", "", true}, "/"},
        {{"/media/cd", "iso9660", "", "DISC", false}, "/media/cd"},
        {{"/home/u", "", "", "Home", true}, "/home/u (Home)"},
    };
    // Streaming the root after the check names the failing case in the output.
    for (const Case& c : cases)
        EXPECT_EQ(DriveCaption(c.volume), c.caption) << c.volume.Root.toStdString();
}

// Upper-case "NFS" counts as a network type, so the match ignores case, and the empty type counts
// as local.
TEST(DirTreeText, NetworkTypes) {
    for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "NFS"})
        EXPECT_TRUE(IsNetworkFileSystem(t)) << t;
    for (const char* t : {"ext4", "btrfs", "overlay", "tmpfs", "vfat", ""})
        EXPECT_FALSE(IsNetworkFileSystem(t)) << t;
}

// Trailing separators, whether a slash or doubled backslashes, are dropped before the last
// component is taken; "/" and the empty string come back unchanged.
TEST(DirTreeText, FolderCaptions) {
    EXPECT_EQ(FolderCaption("/home/u/Data/"), "Data");
    EXPECT_EQ(FolderCaption("/home/u/Data"), "Data");
    EXPECT_EQ(FolderCaption("C:\\Data\\\\"), "Data");
    EXPECT_EQ(FolderCaption("/"), "/");
    EXPECT_EQ(FolderCaption(""), "");
}

// The sort ignores case, giving Alpha, beta, Delta, gamma rather than putting the upper-case names
// first. Only folders are listed, so afile.txt is left out, and a missing or empty path gives an
// empty list rather than an error.
TEST(DirTreeText, ListsSubfoldersSortedIgnoringCase) {
    QTemporaryDir dir;
    for (const char* d : {"beta", "Alpha", "gamma", "Delta"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(d));
    ASSERT_TRUE(support::WriteFile(dir.filePath("afile.txt"), "x"));
    const QString p = dir.path();
    EXPECT_EQ(ListDirectoriesSafe(p),
              QStringList({p + "/Alpha", p + "/beta", p + "/Delta", p + "/gamma"}));
    EXPECT_TRUE(ListDirectoriesSafe(p + "/missing").isEmpty());
    EXPECT_TRUE(ListDirectoriesSafe("").isEmpty());
    // A regular file and the empty path both give false.
    EXPECT_TRUE(SafeDirectoryExists(p + "/Alpha"));
    EXPECT_FALSE(SafeDirectoryExists(p + "/afile.txt"));
    EXPECT_FALSE(SafeDirectoryExists(""));
}

// TempHome points the home folder at a temporary directory. LogicalDrives must put that folder
// first, captioned "(Home)", and no later entry may repeat its root.
TEST(DirTreeText, HomeComesFirst) {
    support::TempHome home;
    const std::vector<VolumeInfo> drives = LogicalDrives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().Root, QDir::homePath());
    EXPECT_EQ(DriveCaption(drives.front()), QDir::homePath() + " (Home)");
    for (size_t i = 1; i < drives.size(); ++i)
        EXPECT_NE(drives[i].Root, drives.front().Root);
}

// A tree whose only root is a temporary folder holding Data/Sub and Other.
class DirTreeTest : public ::testing::Test {
protected:
    // The drive source is set before LoadRoots, so the single temporary root is what LoadRoots
    // shows. Data/Sub and Other give the root two children, and Data sorts first.
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath("Data/Sub"));
        ASSERT_TRUE(QDir(root.path()).mkpath("Other"));
        frame.SetDriveSource([this] {
            return std::vector<VolumeInfo>{{root.path(), "ext4", "", "Test", true}};
        });
        // Every path the frame reports is appended, so tests can check both how many reports there
        // were and in what order.
        frame.OnPathSelected = [this](const QString& p) { reported << p; };
        frame.LoadRoots();
    }
    // Builds paths with forward slashes, the spelling that SelectedPath is expected to return.
    QString Path(const QString& rel) const { return root.path() + "/" + rel; }

    // Members are destroyed in reverse order, so the frame goes before the temporary folder is
    // deleted.
    QTemporaryDir root;
    TDirTreeFrame frame;
    QStringList reported;
};

// A root's children are listed only when it is first opened, and nothing is selected after
// loading. SetOpenDlg(true) hides the new-folder row.
TEST_F(DirTreeTest, RootsShowCaptionAndPath) {
    ASSERT_EQ(frame.FolderTree->topLevelItemCount(), 1);
    EXPECT_EQ(frame.FolderTree->topLevelItem(0)->text(0), root.path() + " (Test)");
    EXPECT_EQ(frame.FolderTree->topLevelItem(0)->childCount(), 0); // listed on first opening
    EXPECT_EQ(frame.SelectedPath(), "");
    EXPECT_TRUE(frame.NewFolderRow->isVisibleTo(&frame));
    frame.SetOpenDlg(true);
    EXPECT_FALSE(frame.NewFolderRow->isVisibleTo(&frame));
}

// A trailing slash, a trailing backslash, a doubled slash and a "./" segment must all lead to the
// same item. Reloading the roots and clearing reported before each spelling keeps the previous
// pass's expansion and report from carrying over, so each spelling must be reported exactly once.
TEST_F(DirTreeTest, InitialDirInAnySpellingOpensTheSameFolder) {
    for (const QString& spelling : {Path("Data/Sub"), Path("Data/Sub/"), Path("Data/Sub\\"),
                                    Path("Data//Sub"), Path("Data/./Sub")}) {
        frame.LoadRoots();
        reported.clear();
        frame.SetInitialDir(spelling);
        EXPECT_EQ(frame.SelectedPath(), Path("Data/Sub")) << spelling.toStdString();
        EXPECT_EQ(frame.SelectedDir->text(), Path("Data/Sub"));
        EXPECT_EQ(reported, QStringList{Path("Data/Sub")});
    }
}

// When the last component is missing, every existing parent (the root and Data) is still expanded,
// but nothing is selected or reported. The root lists both Data and Other, with Data first.
TEST_F(DirTreeTest, MissingLastFolderOpensParentsButSelectsNothing) {
    frame.SetInitialDir(Path("Data/Missing"));
    EXPECT_EQ(frame.SelectedPath(), "");
    EXPECT_TRUE(reported.isEmpty());
    QTreeWidgetItem* top = frame.FolderTree->topLevelItem(0);
    EXPECT_TRUE(top->isExpanded());
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->text(0), "Data");
    EXPECT_TRUE(top->child(0)->isExpanded());
    // A path on no root leaves the selection as it was.
    frame.SetInitialDir(Path("Other"));
    frame.SetInitialDir("/nowhere/at/all");
    EXPECT_EQ(frame.SelectedPath(), Path("Other"));
}

// The first click lists the children, expands the item and reports it. The second click collapses
// it without listing again, so the child count stays 2.
TEST_F(DirTreeTest, ClickListsTogglesAndReports) {
    QTreeWidgetItem* top = frame.FolderTree->topLevelItem(0);
    frame.FolderClick(top);
    EXPECT_TRUE(top->isExpanded());
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(reported, QStringList{root.path()});
    frame.FolderClick(top);
    EXPECT_FALSE(top->isExpanded());
    EXPECT_EQ(top->childCount(), 2); // listed once

    // A folder removed behind the tree's back opens and closes but is not reported.
    QTreeWidgetItem* other = top->child(1);
    // Other is deleted on disk after it was listed. Clicking its stale item must not report a path
    // that no longer exists.
    ASSERT_TRUE(QDir(Path("Other")).removeRecursively());
    reported.clear();
    frame.FolderClick(other);
    EXPECT_TRUE(reported.isEmpty());
}

// The frame is shown so that the item has a visual rectangle. A click at its centre, sent through
// the viewport, acts like FolderClick and also fills SelectedDir; a second click closes the item.
TEST_F(DirTreeTest, MouseClickOnAFolderOpensAndReportsIt) {
    frame.resize(320, 400);
    frame.show();
    QTreeWidgetItem* top = frame.FolderTree->topLevelItem(0);
    const QRect rect = frame.FolderTree->visualItemRect(top);
    QTest::mouseClick(frame.FolderTree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_TRUE(top->isExpanded());
    EXPECT_EQ(top->childCount(), 2);
    EXPECT_EQ(frame.SelectedDir->text(), root.path());
    EXPECT_EQ(reported, QStringList{root.path()});
    QTest::mouseClick(frame.FolderTree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_FALSE(top->isExpanded());
}

// Typing the name of an existing folder selects it without making a duplicate, so Data still holds
// only Sub. Spaces around a new name are trimmed. Data is then listed again, so it has two
// children, Sub and Fresh, and no message is shown in either case.
TEST_F(DirTreeTest, NewCreatesBelowTheSelectedFolderOrSelectsAnExistingOne) {
    RecordingUiScope ui;
    frame.SetInitialDir(Path("Data"));
    frame.NewDir->setText("Sub");
    frame.NewBtn->click();
    EXPECT_EQ(frame.SelectedPath(), Path("Data/Sub"));
    EXPECT_EQ(QDir(Path("Data")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Sub"});

    frame.SetInitialDir(Path("Data"));
    frame.NewDir->setText("  Fresh  ");
    frame.NewBtn->click();
    EXPECT_TRUE(QFileInfo(Path("Data/Fresh")).isDir());
    EXPECT_EQ(frame.SelectedPath(), Path("Data/Fresh"));
    EXPECT_EQ(frame.FolderTree->topLevelItem(0)->child(0)->childCount(), 2); // listed again
    EXPECT_TRUE(ui->Calls().empty());
}

// With nothing selected, creation is refused with a message, and nothing is made at the
// file-system root. A name that is ".." once trimmed is refused in the same way.
TEST_F(DirTreeTest, NewRefusesWithoutAFolderOrAName) {
    RecordingUiScope ui;
    frame.NewDir->setText("Stray");
    frame.NewBtn->click();
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "ShowMessage");
    EXPECT_TRUE(ui->Calls()[0].args[0].startsWith("Cannot Create Folder: "));
    EXPECT_FALSE(QFileInfo::exists("/Stray"));

    ui->ClearCalls();
    frame.SetInitialDir(Path("Data"));
    frame.NewDir->setText(" .. ");
    frame.NewBtn->click();
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_TRUE(ui->Calls()[0].args[0].startsWith("Cannot Create Folder: "));
}

// The slash in the typed name becomes an underscore, so "../Escaped" is made as ".._Escaped"
// inside Data and not beside it.
TEST_F(DirTreeTest, TypedNamesStayInsideTheSelectedFolder) {
    RecordingUiScope ui;
    frame.SetInitialDir(Path("Data"));
    frame.NewDir->setText("../Escaped");
    frame.NewBtn->click();
    EXPECT_FALSE(QFileInfo::exists(Path("Escaped")));
    EXPECT_TRUE(QFileInfo(Path("Data/.._Escaped")).isDir());
}

// The message's second argument is the caption "Error". The selection stays on Other, and the file
// that blocked the folder is left as it was.
TEST_F(DirTreeTest, FailedCreateShowsTheMessageAndKeepsTheTree) {
    RecordingUiScope ui;
    // A file of the same name is in the way: the folder cannot be made.
    ASSERT_TRUE(support::WriteFile(Path("Other/New Folder"), "x"));
    frame.SetInitialDir(Path("Other"));
    frame.NewDir->setText("New Folder");
    frame.NewBtn->click();
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_TRUE(ui->Calls()[0].args[0].startsWith("Cannot Create Folder: "));
    EXPECT_EQ(ui->Calls()[0].args[1], "Error");
    EXPECT_EQ(frame.SelectedPath(), Path("Other"));
    EXPECT_TRUE(QFileInfo(Path("Other/New Folder")).isFile());
}

// ------------------------------------------------------------------ the directory dialog

class SelectDirTest : public DirTreeTest {
protected:
    // Adds two files to Data for the dialog's file list. It also gives the dialog's own tree the
    // same single root, this time with an empty label.
    void SetUp() override {
        DirTreeTest::SetUp();
        ASSERT_TRUE(support::WriteFile(Path("Data/a.txt"), "a"));
        ASSERT_TRUE(support::WriteFile(Path("Data/b.csv"), "b"));
        form.Tree->SetDriveSource([this] {
            return std::vector<VolumeInfo>{{root.path(), "ext4", "", "", true}};
        });
    }
    TSelDirForm form;
};

// WhenModal runs its callback while the dialog is modal, so the file list is read before OK closes
// it. Execute sets the window title, returns true on OK and writes the opened folder into dir.
// Each list item keeps its full path, starting with the folder path, under Qt::UserRole.
TEST_F(SelectDirTest, OkReturnsTheFolderOpenedAndItsFilesAreListed) {
    QStringList listed;
    WhenModal([&](QWidget* w) {
        EXPECT_EQ(w, &form);
        for (int i = 0; i < form.FileList->count(); ++i)
            listed << form.FileList->item(i)->text();
        form.OkBtn->click();
    });
    QString dir = "unchanged";
    EXPECT_TRUE(form.Execute("Select Directory where Spectra are", Path("Data"), dir));
    EXPECT_EQ(form.windowTitle(), "Select Directory where Spectra are");
    EXPECT_EQ(dir, Path("Data"));
    // The list is sorted because only its contents are checked here, not its order.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"a.txt", "b.csv"}));
    EXPECT_EQ(form.FileList->item(0)->data(Qt::UserRole).toString().left(Path("Data").size()),
              Path("Data"));
}

// Selecting and clicking Data fills the file list with its two files. Cancel makes Execute return
// false and leaves dir exactly as it was passed in.
TEST_F(SelectDirTest, CancelKeepsTheCallersFolderAndClicksListFiles) {
    WhenModal([&](QWidget*) {
        QTreeWidgetItem* data = form.Tree->FolderTree->topLevelItem(0)->child(0);
        form.Tree->FolderTree->setCurrentItem(data);
        form.Tree->FolderClick(data);
        EXPECT_EQ(form.FileList->count(), 2);
        form.CancelBtn->click();
    });
    QString dir = "unchanged";
    EXPECT_FALSE(form.Execute("Pick", root.path(), dir));
    EXPECT_EQ(dir, "unchanged");
}

// The first run opens Other, and OK returns it. In the second run the start folder lies on no
// root, so nothing new is selected and OK returns the folder from the first run.
TEST_F(SelectDirTest, OkWithAStartOutsideTheTreeGivesThePreviousText) {
    WhenModal([&](QWidget*) { form.OkBtn->click(); });
    QString dir;
    ASSERT_TRUE(form.Execute("Pick", Path("Other"), dir));
    WhenModal([&](QWidget*) { form.OkBtn->click(); });
    QString second;
    EXPECT_TRUE(form.Execute("Pick", "/nowhere/at/all", second));
    EXPECT_EQ(second, Path("Other"));
}

// Closing the window counts as not accepted, so dir keeps "kept". After two calls on the same
// owner there is exactly one TSelDirForm child, so the dialog is made once and reused.
TEST(SelectDirectory, ReusesTheOwnersDialog) {
    QWidget owner;
    for (int i = 0; i < 2; ++i) {
        WhenModal([](QWidget* w) { w->close(); });
        QString dir = "kept";
        EXPECT_FALSE(SelectDirectory(&owner, "Pick", QDir::tempPath(), dir));
        EXPECT_EQ(dir, "kept");
    }
    EXPECT_EQ(owner.findChildren<TSelDirForm*>().size(), 1);
}

} // namespace
