/*
 * Keeps an in-memory list of device functions in step with a folder of .devfn files. Load rebuilds
 * the list from the folder and sorts it by caption, Find locates an instrument by device name and
 * serial number, and AddOrReplace puts one function into the list and writes its file. FileNameFor
 * derives a file name from a caption, and AddOrReplace checks that name against the FileName of
 * every stored function and against the files on disk before writing.
 */
#include "spectra/device_functions/device_function_store.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace lumora::spectra {

TDeviceFunctions::TDeviceFunctions(const QString& dir) : Dir(dir) {
    // Paths are built as Dir + name throughout, so the separator must already be there.
    if (!Dir.endsWith(QLatin1Char('/')))
        Dir += QLatin1Char('/');
}

QString TDeviceFunctions::FileNameFor(const QString& caption) {
    // Control characters are trimmed before the rest is made file-name safe, so a caption of
    // nothing but control characters also falls back to "Device".
    QString name = common::ReplaceInvalidFileNameChars(common::TrimControl(caption), u'_');
    if (name.isEmpty())
        name = QStringLiteral("Device");
    return name + QStringLiteral(".devfn");
}

void TDeviceFunctions::Load() {
    // Cleared first, so a missing folder leaves an empty store rather than the old content.
    items_.clear();
    QDir dir(Dir);
    if (!dir.exists())
        return;
    const QStringList names =
        dir.entryList({QStringLiteral("*.devfn")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString& name : names) {
        auto f = std::make_unique<TDeviceFunction>();
        try {
            f->LoadFromFile(Dir + name);
        } catch (const std::exception&) {
            continue; // a damaged or newer file stays out of the store
        }
        items_.push_back(std::move(f));
    }
    // A stable sort keeps the directory listing order among equal captions.
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        return common::AsciiCompareText(a->Caption(), b->Caption()) < 0;
    });
}

// A linear scan: with duplicates of one instrument, the lowest index wins.
int TDeviceFunctions::Find(const QString& device, const QString& sn) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->SameDevice(device, sn))
            return int(i);
    return -1;
}

int TDeviceFunctions::AddOrReplace(std::unique_ptr<TDeviceFunction> f) {
    // mkpath also succeeds when the folder exists; raising here leaves the store unchanged.
    if (!QDir().mkpath(Dir))
        throw lumora::Error(QStringLiteral("Could not create directory: %1").arg(Dir));
    const int i = Find(f->Device, f->SN);
    QString oldFile;
    int index;
    if (i < 0) {
        items_.push_back(std::move(f));
        index = int(items_.size()) - 1;
    } else {
        // Kept so that the old file can be removed only after the new one is written.
        oldFile = items_[size_t(i)]->FileName;
        items_[size_t(i)] = std::move(f);
        index = i;
    }
    TDeviceFunction& added = *items_[size_t(index)];
    // The new function carries no file name until SaveToFile gives it one.
    added.FileName.clear();

    // The caption's file name, unless another function of the store or a file that is not the
    // replaced function's own has it already: then "name (2).devfn" and so on.
    const QString base = FileNameFor(added.Caption());
    QString target = Dir + base;
    const auto taken = [&](const QString& path) {
        for (const auto& other : items_)
            if (other.get() != &added && other->FileName == path)
                return true;
        // The replaced function's own file may be overwritten in place, so it does not force a
        // numbered name.
        return path != oldFile && QFileInfo::exists(path);
    };
    // Drops the six characters of ".devfn".
    const QString stem = base.left(base.size() - 6);
    // For example, if "Device.devfn" is taken, the loop tries "Device (2).devfn", then "Device
    // (3).devfn", and so on.
    for (int k = 2; taken(target); ++k)
        target = Dir + stem + QStringLiteral(" (%1).devfn").arg(k);

    added.SaveToFile(target);
    // When the caption's name is unchanged, target equals oldFile, which was just overwritten and
    // must stay.
    if (!oldFile.isEmpty() && oldFile != target && QFile::exists(oldFile))
        QFile::remove(oldFile);
    return index;
}

} // namespace lumora::spectra
