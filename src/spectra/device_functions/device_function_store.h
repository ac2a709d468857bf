#pragma once
// The folder of trained device functions: one .devfn file per instrument, all loaded at once,
// looked up by device name and serial number, and added or replaced one at a time.
#include "spectra/device_functions/device_function.h"

#include <QString>
#include <memory>
#include <vector>

namespace lumora::spectra {

class TDeviceFunctions {
public:
    // An empty store for the folder (a "/" is appended when missing); the disk is not touched.
    explicit TDeviceFunctions(const QString& dir);

    QString Dir;

    int Count() const { return int(items_.size()); }
    TDeviceFunction& operator[](int i) const { return *items_.at(size_t(i)); }
    TDeviceFunction* Items(int i) const { return items_.at(size_t(i)).get(); }
    void Clear() { items_.clear(); }

    // Replaces the content with every readable .devfn file of the folder (not its subfolders),
    // sorted by caption ignoring ASCII case; unreadable files are passed over silently.
    void Load();
    // Index of the first function of that instrument, -1 when there is none.
    int Find(const QString& device, const QString& sn) const;
    // Takes f over, in place of the function of the same instrument or at the end, and writes its
    // file; returns its index. The new file is written completely before the replaced function's
    // file is removed, and a file name that belongs to another function or file is made unique.
    // A failed write raises; f then stays in the store without a file name, and the replaced
    // function's file stays on disk.
    int AddOrReplace(std::unique_ptr<TDeviceFunction> f);

    // The file name of a caption: invalid characters replaced by "_", "Device" when empty.
    static QString FileNameFor(const QString& caption);

private:
    std::vector<std::unique_ptr<TDeviceFunction>> items_;
};

} // namespace lumora::spectra
