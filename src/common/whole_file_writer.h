#pragma once
// Whole files written so that a failure never costs the file that was there: the bytes go into a
// new temporary file beside the target (".<name>.lumora-<16 hex digits>.part"), every write's
// result is checked, the data is forced to disk, and only then is the temporary file renamed over
// the target. Any failure removes the temporary file, leaves the target as it was, and raises
// lumora::Error naming the file and the system's reason:
//   'Cannot create file "<target>". <reason>'  when the temporary file cannot be made, or the
//                                             target exists and may not be written;
//   'Cannot write file "<target>". <reason>'   when a write, the flush or the rename fails.
//
// Not QSaveFile: after a buffered write that the disk refuses, its commit() can still succeed
// and rename a short or empty file over the target.
//
// A symbolic link as target is followed (the file it names is replaced, the link stays); a
// replaced file keeps its permissions. A writer holds a lock on its temporary file from before
// anyone could take it for abandoned until it is renamed or removed, so every save removes what
// a killed program left in its folder and never a temporary file in use, by another thread or
// another process.
// One object per save, used by one thread. The device may seek: a writer may go back and fill
// in a header once the data is written.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

namespace lumora::common {

class WholeFileWriter {
public:
    // forceToDisk false leaves out forcing the data to disk before the rename: for a generator
    // that writes many large files in a row, where waiting for the disk on each one would cost
    // more than writing them.
    explicit WholeFileWriter(const QString& target, bool forceToDisk = true);
    // Removes the temporary file when Commit was not reached.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    void Open();
    // Open for writing after Open; writes are gathered in memory and passed on in large pieces.
    // Every write is taken, even after the disk refused one: Commit raises that refusal, so a
    // writer of many small fields needs no check of its own.
    QIODevice& Device();
    void Commit();

    // The file that is replaced (the target with its links followed).
    const QString& FileName() const { return target_; }

private:
    class Sink;
    QString shownName_;
    QString target_;
    bool forceToDisk_ = true;
    std::unique_ptr<Sink> sink_;
    // A second descriptor of the temporary file that keeps its lock while the sink's own
    // descriptor is closed for the rename; -1 when there is none.
    int hold_ = -1;
};

// Writes bytes as the whole content of fileName, as WholeFileWriter does.
void WriteWholeFile(const QString& fileName, const QByteArray& bytes);

// For writers with a temporary file of their own, of the same ".<name>.lumora-<random>.part"
// form: the name of a new temporary file for target; the removal of every regular file of exactly
// that form in target's folder (whatever file it was for) that no live writer holds; the hold
// itself, taken on the descriptor of a file just made with O_EXCL (false when a sweep took the file
// first: make another); and the refusal of a target that exists but may not be written (false
// with the system's reason). Other files of the folder are never touched.
QString PartFileNameFor(const QString& target);
void RemoveAbandonedParts(const QString& target);
bool HoldPartFile(int fd);
bool TargetIsWritable(const QString& target, QString& reason);

} // namespace lumora::common
