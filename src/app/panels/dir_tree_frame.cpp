/*
 * Builds a folder chooser and the free functions it relies on: volume discovery, captions and
 * directory listing. LoadRoots fills the top level from LogicalDrives or from a replacement
 * source. Each item keeps its full path in item data and shows an arrow until LoadChildren lists
 * its subfolders. Clicks, arrow expansion, SetInitialDir and NewBtnClick all reach LoadChildren,
 * and a listing_ flag stops a nested call during a listing. ExpandToPath picks the best-matching
 * root, descends one path component at a time listing on demand, then ShowSelected updates the
 * path label and calls OnPathSelected.
 */
#include "app/panels/dir_tree_frame.h"

#include "common/ascii_text.h"
#include "common/gui/error_report.h"
#include "common/gui/ui_services.h"
#include "common/gui/update_block.h"
#include "common/text_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace lumora::app {

namespace {

// Sizes in pixels: the frame's starting size, the New-folder row height, the New button width and
// the height of the path label under the tree.
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 721;
constexpr int kTopRowHeight = 25;
constexpr int kNewBtnWidth = 49;
constexpr int kPathTextHeight = 48;
// Paths are read from this role, never from the caption, because captions are labels or last
// components.
constexpr int kPathRole = Qt::UserRole;

// A null item yields an empty path.
QString ItemPath(const QTreeWidgetItem* item) {
    return item ? item->data(0, kPathRole).toString() : QString();
}

// The loop stops at one character, so "/" stays "/"; "/home/a//" becomes "/home/a".
QString WithoutTrailingSeparators(QString path) {
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

// The path's components split at slashes and backslashes, empty ones dropped.
QStringList PathParts(const QString& path) {
    // Worked example: "C:\data/x/" gives "C:", "data", "x", and "/home/a" gives "home", "a". The
    // root "/" therefore has no parts at all.
    QStringList parts;
    QString part;
    for (QChar c : path) {
        if (c == u'/' || c == u'\\') {
            if (!part.isEmpty())
                parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.isEmpty())
        parts << part;
    return parts;
}

QString JoinPath(const QString& folder, const QString& name) {
    // This avoids a doubled slash: "/" with "usr" gives "/usr", and "/home" with "usr" gives
    // "/home/usr".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

QStringList ListDirectoriesSafe(const QString& path) {
    // An empty path is refused before QDir sees it, since a QDir with an empty path means the
    // current directory.
    if (path.isEmpty())
        return {};
    const QDir dir(path);
    if (!dir.exists() || !dir.isReadable())
        return {};
    // Hidden folders stay out because QDir::Hidden is not in the filter. NoSort leaves ordering to
    // the sort below.
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    // The sort ignores ASCII case. Ties are then broken by exact comparison so the order is fixed,
    // for example "ABC" before "abc".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = common::AsciiCompareText(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths << JoinPath(path, name);
    return paths;
}

bool SafeDirectoryExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool IsNetworkFileSystem(const QByteArray& type) {
    // Lower-casing lets "NFS4" match, and the "nfs" prefix covers "nfs" and "nfs4" alike.
    const QByteArray t = type.toLower();
    return t.startsWith("nfs") || t == "cifs" || t == "smb3" || t == "smbfs" || t == "smb" ||
           t == "fuse.sshfs" || t == "sshfs";
}

QString DriveCaption(const VolumeInfo& volume) {
    // The network test comes first, so a network mount is captioned by its remote name whether or
    // not it is ready.
    if (IsNetworkFileSystem(volume.FileSystemType)) {
        if (!volume.Device.isEmpty())
            return QStringLiteral("%1 (%2)").arg(volume.Root, volume.Device);
        return volume.Root + QStringLiteral(" (Network)");
    }
    if (volume.Ready && !volume.Label.isEmpty())
        return QStringLiteral("%1 (%2)").arg(volume.Root, volume.Label);
    return volume.Root;
}

QString FolderCaption(const QString& path) {
    QString p = path;
    while (!p.isEmpty() && (p.endsWith(u'/') || p.endsWith(u'\\')))
        p.chop(1);
    // The cut is the later of the two separators, or -1 when there is none. With -1, mid(0) keeps
    // the whole string. "/" trims to empty, so "/" itself is returned.
    const qsizetype cut = std::max(p.lastIndexOf(u'/'), p.lastIndexOf(u'\\'));
    const QString last = p.mid(cut + 1);
    return last.isEmpty() ? path : last;
}

std::vector<VolumeInfo> LogicalDrives() {
    std::vector<VolumeInfo> drives;
    std::set<QString> seen;
    const QString home = QDir::homePath();
    // Home is skipped when it is "/" so the root is not captioned Home. Inserting it into seen
    // stops a volume mounted there from being listed twice.
    if (SafeDirectoryExists(home) && home != QStringLiteral("/")) {
        drives.push_back({home, QByteArray(), QString(), QStringLiteral("Home"), true});
        seen.insert(home);
    }
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid())
            continue;
        const QString root = info.rootPath();
        // insert().second is false for a root already present, so each root appears once.
        if (root.isEmpty() || !seen.insert(root).second)
            continue;
        VolumeInfo v;
        v.Root = root;
        v.FileSystemType = info.fileSystemType();
        v.Ready = info.isReady();
        // Only one of Device or Label is filled, matching which branch DriveCaption uses.
        if (IsNetworkFileSystem(v.FileSystemType))
            v.Device = QString::fromLocal8Bit(info.device());
        else
            v.Label = info.name();
        drives.push_back(v);
    }
    return drives;
}

// ------------------------------------------------------------------------------ the frame

TDirTreeFrame::TDirTreeFrame(QWidget* parent) : QWidget(parent) {
    resize(kFrameWidth, kFrameHeight);

    NewFolderRow = new QWidget(this);
    NewFolderRow->setObjectName(QStringLiteral("NewFolderRow"));
    NewFolderRow->setFixedHeight(kTopRowHeight);
    NewBtn = new QPushButton(QStringLiteral("New"), NewFolderRow);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    NewBtn->setFixedWidth(kNewBtnWidth);
    NewDir = new QLineEdit(QStringLiteral("New Folder"), NewFolderRow);
    NewDir->setObjectName(QStringLiteral("NewDir"));
    auto* top = new QHBoxLayout(NewFolderRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);
    top->addWidget(NewBtn);
    top->addWidget(NewDir, 1);

    FolderTree = new QTreeWidget(this);
    FolderTree->setObjectName(QStringLiteral("FolderTree"));
    FolderTree->setHeaderHidden(true);
    FolderTree->setColumnCount(1);
    // Opening and closing on click is done by FolderClick instead.
    FolderTree->setExpandsOnDoubleClick(false);

    SelectedDir = new QLabel(this);
    SelectedDir->setObjectName(QStringLiteral("SelectedDir"));
    SelectedDir->setFixedHeight(kPathTextHeight);
    SelectedDir->setWordWrap(true);
    SelectedDir->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SelectedDir->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text shows folder names containing markup characters literally.
    SelectedDir->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(NewFolderRow);
    layout->addWidget(FolderTree, 1);
    layout->addWidget(SelectedDir);

    // OpenDlg starts False: the New-folder row shows.
    SetOpenDlg(false);

    connect(FolderTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { FolderClick(item); });
    // Opening a folder with its arrow lists it too.
    connect(FolderTree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { LoadChildren(item); });
    connect(NewBtn, &QPushButton::clicked, this, common::Guarded([this] { NewBtnClick(); }));
}

void TDirTreeFrame::SetOpenDlg(bool value) {
    openDlg_ = value;
    // The row is hidden, not destroyed, so the flag can be switched back.
    NewFolderRow->setVisible(!value);
}

QString TDirTreeFrame::SelectedPath() const {
    const QList<QTreeWidgetItem*> selected = FolderTree->selectedItems();
    // With several selected items, only the first counts.
    return selected.isEmpty() ? QString() : ItemPath(selected.front());
}

QString TDirTreeFrame::SelectedDirText() const {
    return SelectedDir->text();
}

void TDirTreeFrame::SetDriveSource(std::function<std::vector<VolumeInfo>()> source) {
    driveSource_ = std::move(source);
}

QTreeWidgetItem* TDirTreeFrame::AddNode(const QString& caption, const QString& path,
                                        QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FolderTree);
    item->setText(0, caption);
    item->setData(0, kPathRole, path);
    item->setToolTip(0, path);
    // The arrow shows until the folder is listed; then only folders with subfolders keep it.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TDirTreeFrame::LoadRoots() {
    FolderTree->clear();
    // An empty std::function means no replacement was set, so the system list is used.
    const std::vector<VolumeInfo> drives = driveSource_ ? driveSource_() : LogicalDrives();
    for (const VolumeInfo& v : drives)
        AddNode(DriveCaption(v), v.Root, nullptr);
}

void TDirTreeFrame::LoadChildren(QTreeWidgetItem* item) {
    // An item with children is not listed again; RefreshNode removes them first to force a new
    // listing. A folder with no subfolders stays at zero children, so it is read again on each
    // call.
    if (!item || item->childCount() > 0 || listing_)
        return;
    listing_ = true;
    {
        common::UpdateBlock block(*FolderTree);
        for (const QString& dir : ListDirectoriesSafe(ItemPath(item)))
            AddNode(FolderCaption(dir), dir, item);
        // Once listed, an empty folder loses its arrow.
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    listing_ = false;
}

void TDirTreeFrame::RefreshNode(QTreeWidgetItem* node) {
    if (!node)
        return;
    // takeChildren detaches the items and qDeleteAll frees them. Their count drops to zero, so
    // LoadChildren lists the folder afresh.
    qDeleteAll(node->takeChildren());
    LoadChildren(node);
}

void TDirTreeFrame::FolderClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    if (item->childCount() == 0)
        LoadChildren(item);
    // Expanding emits itemExpanded, whose LoadChildren call returns at once when the children are
    // already present.
    item->setExpanded(!item->isExpanded());
    const QString path = ItemPath(item);
    // A folder that has vanished since it was listed leaves the label and the callback untouched.
    if (SafeDirectoryExists(path)) {
        SelectedDir->setText(SelectedPath());
        if (OnPathSelected)
            OnPathSelected(path);
    }
}

void TDirTreeFrame::SetInitialDir(const QString& path) {
    if (path.isEmpty())
        return;
    initialDir_ = path;
    QString full = path;
    // Backslashes become slashes, cleanPath removes ".", ".." and doubled slashes, and
    // absolutePath resolves a relative path against the current directory.
    full.replace(u'\\', u'/');
    full = QDir::cleanPath(QDir(full).absolutePath());
    ExpandToPath(full);
}

void TDirTreeFrame::ExpandToPath(const QString& path) {
    const QString target = WithoutTrailingSeparators(path);
    // The root the path starts in: the one with the longest matching path (the home folder
    // before "/"), compared part by part ignoring the case of ASCII letters.
    const QStringList parts = PathParts(target);
    QTreeWidgetItem* cur = nullptr;
    qsizetype used = 0;
    for (int i = 0; i < FolderTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = FolderTree->topLevelItem(i);
        const QStringList rootParts = PathParts(ItemPath(root));
        // Two kinds of root are skipped: roots with more parts than the path, and, once a match is
        // held, roots no longer than it. With roots "/" (no parts) and "/home/ann", the path
        // "/home/ann/x" ends on "/home/ann" with used 2, whichever root comes first.
        if (rootParts.size() > parts.size() || (cur && rootParts.size() <= used))
            continue;
        bool same = true;
        for (qsizetype k = 0; k < rootParts.size() && same; ++k)
            same = common::AsciiSameText(rootParts[k], parts[k]);
        if (same) {
            cur = root;
            used = rootParts.size();
        }
    }
    if (!cur)
        return;
    cur->setExpanded(true);
    for (qsizetype k = used; k < parts.size(); ++k) {
        LoadChildren(cur);
        // Child paths were built by the same JoinPath in ListDirectoriesSafe, so the expected path
        // compares equal to the stored one, apart from ASCII case.
        const QString want = JoinPath(ItemPath(cur), parts[k]);
        QTreeWidgetItem* match = nullptr;
        for (int c = 0; c < cur->childCount() && !match; ++c)
            if (common::AsciiSameText(ItemPath(cur->child(c)), want))
                match = cur->child(c);
        if (!match)
            return; // what was opened so far stays open; nothing is selected
        match->setExpanded(true);
        cur = match;
    }
    // When the path is the root itself, the loop does not run and the root is selected.
    ShowSelected(cur);
}

void TDirTreeFrame::ShowSelected(QTreeWidgetItem* item) {
    // Clearing the selection before selecting leaves this item as the only one, so SelectedPath
    // returns its path.
    FolderTree->setCurrentItem(item);
    FolderTree->clearSelection();
    item->setSelected(true);
    SelectedDir->setText(SelectedPath());
    FolderTree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    if (OnPathSelected)
        OnPathSelected(ItemPath(item));
}

void TDirTreeFrame::NewBtnClick() {
    // The target is the label's text, which is only set for a folder that existed when clicked or
    // selected, not the tree's current selection.
    const QString folder = SelectedDir->text();
    if (folder.isEmpty() || !SafeDirectoryExists(folder)) {
        // Never make a folder at the file-system root by accident.
        common::Ui().ShowMessage(QStringLiteral("Cannot Create Folder: select the folder to "
                                                "create it in first"),
                                 common::MessageKind::Warning);
        return;
    }
    // The typed name goes through TrimControl and ValidFileName with "_". An empty result is
    // refused.
    const QString name = common::ValidFileName(common::TrimControl(NewDir->text()), u"_");
    if (name.isEmpty()) {
        common::Ui().ShowMessage(QStringLiteral("Cannot Create Folder: enter a name for it"),
                                 common::MessageKind::Warning);
        return;
    }
    const QString path = JoinPath(folder, name);
    if (SafeDirectoryExists(path)) {
        // An existing folder is not created again; the tree is just opened at it.
        SetInitialDir(path);
        return;
    }
    // mkpath also creates missing parent folders and returns false on failure.
    if (!QDir().mkpath(path)) {
        common::Ui().ShowMessage(
            QStringLiteral("Cannot Create Folder: could not create \"%1\"").arg(path),
            common::MessageKind::Error);
        return;
    }
    const QList<QTreeWidgetItem*> selected = FolderTree->selectedItems();
    // The selected node is listed again so the new folder appears under it. SetInitialDir then
    // opens and selects the new folder.
    if (!selected.isEmpty())
        RefreshNode(selected.front());
    SetInitialDir(path);
}

} // namespace lumora::app
