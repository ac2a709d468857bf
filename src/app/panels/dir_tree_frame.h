#pragma once
// A tree of the computer's folders: one root item per mounted volume (the home folder first),
// children listed when a folder is first opened. The user picks a folder by clicking it and may
// create a subfolder of it; the owner can open the tree at a path. Main thread only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora::app {

// One root of the tree as the system describes it.
struct VolumeInfo {
    QString Root;              // the folder the volume is mounted at
    QByteArray FileSystemType; // "ext4", "nfs", "cifs", "fuse.sshfs", ...
    QString Device;            // for a network mount: its remote name ("server:/export")
    QString Label;             // volume label, or a name of our own ("Home")
    bool Ready = true;         // false: no medium
};

// The full paths of the direct subfolders of path (hidden ones left out), sorted ignoring the
// case of ASCII letters; empty when the folder cannot be listed.
QStringList ListDirectoriesSafe(const QString& path);
// Whether the folder exists; false when the test itself fails.
bool SafeDirectoryExists(const QString& path);
// Whether the file system type is a network one (nfs, cifs, smb, sshfs).
bool IsNetworkFileSystem(const QByteArray& type);
// "<root> (<remote name>)" or "<root> (Network)" for a network mount, "<root> (<label>)" for a
// labelled volume, the bare root otherwise (and for a volume that is not ready).
QString DriveCaption(const VolumeInfo& volume);
// The last component of path without trailing slashes or backslashes; path itself when that is
// empty.
QString FolderCaption(const QString& path);
// The home folder first, then every mounted volume, in the order the system lists them (each
// folder once).
std::vector<VolumeInfo> LogicalDrives();

class TDirTreeFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDirTreeFrame(QWidget* parent = nullptr);

    // Clears the tree and adds one root item per volume; the path text keeps its content.
    void LoadRoots();
    void RefreshAll() { LoadRoots(); }
    // Opens the tree along the path and selects its deepest folder; an empty path does nothing.
    // The path is remembered (InitialDir) so that an owner can open it again after LoadRoots.
    void SetInitialDir(const QString& path);
    const QString& InitialDir() const { return initialDir_; }
    // Lists the item's subfolders again; nothing for no item.
    void RefreshNode(QTreeWidgetItem* node);

    // Click on an item: lists its children on first use, opens or closes it, and reports its
    // folder when that exists.
    void FolderClick(QTreeWidgetItem* item);
    // Creates the folder named in NewDir below the selected folder (or selects it when it
    // exists). Without a selected folder nothing is created and a message says so.
    void NewBtnClick();

    // True hides the New-folder row (a plain chooser); false shows it.
    bool OpenDlg() const { return openDlg_; }
    void SetOpenDlg(bool value);
    // The path of the selected item; empty when none is selected.
    QString SelectedPath() const;
    // The path shown under the tree.
    QString SelectedDirText() const;

    std::function<void(const QString&)> OnPathSelected;
    // Replaces the system's volume list (tests); an empty function restores it.
    void SetDriveSource(std::function<std::vector<VolumeInfo>()> source);

    QTreeWidget* FolderTree = nullptr;
    QLabel* SelectedDir = nullptr;
    QWidget* NewFolderRow = nullptr;
    QPushButton* NewBtn = nullptr;
    QLineEdit* NewDir = nullptr;

private:
    QTreeWidgetItem* AddNode(const QString& caption, const QString& path, QTreeWidgetItem* parent);
    void LoadChildren(QTreeWidgetItem* item);
    void ExpandToPath(const QString& path);
    void ShowSelected(QTreeWidgetItem* item);

    bool openDlg_ = false;
    bool listing_ = false;
    QString initialDir_;
    std::function<std::vector<VolumeInfo>()> driveSource_;
};

} // namespace lumora::app
