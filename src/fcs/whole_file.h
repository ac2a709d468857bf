#pragma once
// A file written under a temporary name beside its target and renamed over the target only when
// it is complete, so that a failure or an abandoned write never leaves a partial file under the
// target's name. Unlike QSaveFile it does not force the data to disk before the rename: the
// generator writes many large files in a row, and waiting for the disk on each one would cost
// more than writing them.
#include <QFile>
#include <QString>

namespace lumora::fcs {

class WholeFile {
public:
    explicit WholeFile(const QString& target) : target_(target) {}
    // Removes the temporary file when Commit was not reached.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Creates the temporary file; false with ErrorString() when the folder refuses it.
    bool Open();
    // Flushes, closes and renames over the target; false with ErrorString() on any failure
    // (the temporary file is then removed and the target left as it was).
    bool Commit();

    QIODevice& Device() { return file_; }
    QString ErrorString() const { return error_; }

private:
    QString target_;
    QFile file_;
    QString error_;
    bool committed_ = false;
};

} // namespace lumora::fcs
