#include "common/whole_file_writer.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora::common {

namespace {

constexpr qsizetype kPiece = 256 * 1024;

// "." and the target's name, kept well below the 255 bytes a file name may take.
QString PartPrefix(const QString& target) {
    return QStringLiteral(".") + QFileInfo(target).fileName().left(64);
}

// The program's mark and the random part, 64 bits in 16 lower-case hex digits: the sweep must
// never take a user's own file for one of ours, and a name is never made twice.
constexpr char kPartMark[] = ".lumora-";
constexpr qsizetype kRandomDigits = 16;
constexpr char kPartSuffix[] = ".part";

// ".<name>.lumora-<16 hex digits>.part" with a name of at least one byte: only the temporary
// files PartFileNameFor makes match, for any target.
bool IsPartFileName(const QByteArray& name) {
    const QByteArray tail = QByteArray(kPartMark) + QByteArray(kRandomDigits, '0') + kPartSuffix;
    if (name.size() < 2 + tail.size() || !name.startsWith('.') || !name.endsWith(kPartSuffix))
        return false;
    const qsizetype markAt = name.size() - tail.size();
    if (name.mid(markAt, qsizetype(sizeof kPartMark) - 1) != kPartMark)
        return false;
    const QByteArray random = name.mid(markAt + qsizetype(sizeof kPartMark) - 1, kRandomDigits);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

[[noreturn]] void CannotCreate(const QString& name, const QString& reason) {
    throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(name, reason));
}

[[noreturn]] void CannotWrite(const QString& name, const QString& reason) {
    throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(name, reason));
}

// The file a link names, followed a few levels; the name itself when it is no link.
QString FollowLinks(const QString& name) {
    QString result = name;
    for (int level = 0; level < 16; ++level) {
        const QFileInfo info(result);
        if (!info.isSymLink())
            break;
        result = info.symLinkTarget();
    }
    return result;
}

// Writes all of size bytes at offset; the errno of the refusal otherwise (a write that takes
// nothing counts as a full disk).
int WriteAll(int fd, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            return ENOSPC;
        data += done;
        size -= done;
        offset += done;
    }
    return 0;
}

} // namespace

// The temporary file as a device that may seek: bytes gathered into large pieces, the first
// refusal kept.
class WholeFileWriter::Sink : public QIODevice {
public:
    explicit Sink(int fd) : fd_(fd) {
        pending_.reserve(kPiece);
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~Sink() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override {
        return std::max(fileEnd_, pendingStart_ + qint64(pending_.size()));
    }

    // 0 when everything reached the disk and the file is closed, else the errno of the failure.
    int Finish(bool sync) {
        Pass();
        if (error_ == 0 && sync && ::fsync(fd_) != 0)
            error_ = errno;
        // close reports what a network file system may only find out now.
        if (::close(fd_) != 0 && error_ == 0)
            error_ = errno;
        fd_ = -1;
        QIODevice::close();
        return error_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Taken even after a refusal, so a writer with many small writes goes on to Commit, which
    // raises the reason with the file's name.
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 at = pos();
        if (error_ != 0)
            return size;
        if (!pending_.isEmpty() && pendingStart_ + pending_.size() != at)
            Pass();
        if (pending_.isEmpty())
            pendingStart_ = at;
        if (size >= kPiece) {
            Pass();
            Put(data, size, at);
        } else {
            pending_.append(data, size);
            if (pending_.size() >= kPiece)
                Pass();
        }
        if (error_ != 0)
            setErrorString(qt_error_string(error_));
        return size;
    }

private:
    void Put(const char* data, qint64 size, qint64 at) {
        if (error_ == 0)
            error_ = WriteAll(fd_, data, size, at);
        fileEnd_ = std::max(fileEnd_, at + size);
    }
    void Pass() {
        if (!pending_.isEmpty())
            Put(pending_.constData(), pending_.size(), pendingStart_);
        pending_.resize(0);
    }

    int fd_;
    int error_ = 0;
    QByteArray pending_;
    qint64 pendingStart_ = 0;
    qint64 fileEnd_ = 0;
};

WholeFileWriter::WholeFileWriter(const QString& target, bool forceToDisk)
    : shownName_(target), target_(FollowLinks(target)), forceToDisk_(forceToDisk) {}

WholeFileWriter::~WholeFileWriter() {
    // Removed while still held, so that no sweep takes the name for abandoned in between.
    if (sink_)
        ::unlink(QFile::encodeName(sink_->objectName()).constData());
    sink_.reset();
    if (hold_ >= 0)
        ::close(hold_);
}

void WholeFileWriter::Open() {
    QString reason;
    if (!TargetIsWritable(target_, reason))
        CannotCreate(shownName_, reason);
    RemoveAbandonedParts(target_);
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(target_).constData(), &old) == 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString part = PartFileNameFor(target_);
        const int fd = ::open(QFile::encodeName(part).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            CannotCreate(shownName_, qt_error_string(errno));
        }
        // A sweep of another writer took the new file before the hold: it removes it.
        if (!HoldPartFile(fd)) {
            ::close(fd);
            continue;
        }
        // The lock belongs to the open file, which this second descriptor keeps open until the
        // rename, after the sink has closed its own to learn the last write's fate.
        hold_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (hold_ < 0) {
            const int error = errno;
            ::unlink(QFile::encodeName(part).constData());
            ::close(fd);
            CannotCreate(shownName_, qt_error_string(error));
        }
        // The replaced file keeps its permissions; a new one gets the usual ones.
        if (replacing)
            (void)::fchmod(fd, old.st_mode & 07777);
        sink_ = std::make_unique<Sink>(fd);
        sink_->setObjectName(part);
        return;
    }
    CannotCreate(shownName_, qt_error_string(EEXIST));
}

QIODevice& WholeFileWriter::Device() {
    return *sink_;
}

void WholeFileWriter::Commit() {
    const QString part = sink_->objectName();
    int error = sink_->Finish(forceToDisk_);
    if (error == 0 && std::rename(QFile::encodeName(part).constData(),
                                  QFile::encodeName(target_).constData()) != 0)
        error = errno;
    if (error != 0)
        CannotWrite(shownName_, qt_error_string(error)); // the destructor removes the part
    sink_.reset();
    ::close(hold_);
    hold_ = -1;
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes) {
    WholeFileWriter writer(fileName);
    writer.Open();
    writer.Device().write(bytes);
    writer.Commit();
}

QString PartFileNameFor(const QString& target) {
    const QString random = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(),
                                                    int(kRandomDigits), 16, QLatin1Char('0'));
    return QFileInfo(target).absolutePath() + u'/' + PartPrefix(target) + QLatin1String(kPartMark) +
           random + QLatin1String(kPartSuffix);
}

bool HoldPartFile(int fd) {
    // Released by the system when the writer ends in any way, a kill included. A sweep removes
    // a file only while it holds the lock itself: when the lock is taken here and the file
    // still has its name, no sweep can remove it any more. A file system without locks refuses
    // every sweep's lock too, so nothing there is ever removed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

void RemoveAbandonedParts(const QString& target) {
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsPartFileName(name))
            continue;
        // Non-blocking: a named pipe of that name must not hold up the save.
        const int fd =
            ::openat(dirFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {};
        // A file that a live writer holds stays, and so does anything that is not a plain file.
        // Once the lock is ours, the name is removed: a writer that renamed or removed its file
        // meanwhile took the name with it, and no writer makes the same name again.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool TargetIsWritable(const QString& target, QString& reason) {
    const QByteArray name = QFile::encodeName(target);
    if (::access(name.constData(), F_OK) != 0)
        return true; // a new file: the folder decides
    if (::access(name.constData(), W_OK) == 0)
        return true;
    reason = qt_error_string(errno);
    return false;
}

} // namespace lumora::common
