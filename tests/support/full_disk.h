#pragma once
// Disks that refuse writes, for tests of what a save does then (header only: the common suite
// links no support library).
//
// SmallDisk mounts a small memory file system (tmpfs) inside a test's own temporary folder and
// can fill it up to a chosen number of free bytes; Mounted() is false where the system refuses
// the mount (no root, a container without the right), and a test then skips itself.
// FileSizeLimit makes every write of this process past a file size fail, the way a disk that
// fills up fails a write part-way (the system's reason is then "File too large").
// AsAnotherUser runs a check as user nobody in a child process: root may write any file, so a
// file's own read-only mark only shows for an ordinary user. InChildProcess runs a piece of work
// in a child process, for what ends or marks a whole process (signals, limits, kills).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lumora::support {

class SmallDisk {
public:
    explicit SmallDisk(int64_t bytes = 256 * 1024) {
        if (!dir_.isValid() || !QDir(dir_.path()).mkdir(QStringLiteral("disk")))
            return;
        const QByteArray options = "size=" + QByteArray::number(qlonglong(bytes)) + ",mode=0777";
        mounted_ =
            ::mount("lumora-test", Native().constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(Native().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // The mounted folder, without a trailing "/".
    QString Path() const { return dir_.path() + QStringLiteral("/disk"); }
    QString FilePath(const QString& name) const { return Path() + u'/' + name; }

    // Fills the disk so that about freeBytes stay free (whole pages); 0 leaves nothing.
    void LeaveFree(int64_t freeBytes) const {
        const QByteArray name = QFile::encodeName(Path() + QStringLiteral("/.filler"));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        // Everything there is, then back by the pages that are to stay free.
        const std::vector<char> block(4096, 'x');
        int64_t size = ::lseek(fd, 0, SEEK_END);
        for (;;) {
            const ssize_t done = ::write(fd, block.data(), block.size());
            if (done <= 0)
                break;
            size += done;
        }
        const int64_t page = 4096;
        const int64_t back = (freeBytes + page - 1) / page * page;
        (void)::ftruncate(fd, size > back ? size - back : 0);
        ::close(fd);
    }

private:
    QByteArray Native() const { return QFile::encodeName(Path()); }

    QTemporaryDir dir_;
    bool mounted_ = false;
};

class FileSizeLimit {
public:
    explicit FileSizeLimit(int64_t bytes) {
        // The signal would end the process; ignored, the write fails with EFBIG instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Runs work in a forked child that ends with work's result as its exit code, and waits for it:
// the child's wait status (WIFEXITED, WEXITSTATUS, WIFSIGNALED, WTERMSIG), or -1 when no child
// could be made. The child ends with _exit: nothing of the test process is destroyed twice.
inline int InChildProcess(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(work());
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

// Runs check as user nobody in a forked child; true when it ran there and returned true. Only
// root can become another user: call it where geteuid() is 0.
inline bool AsAnotherUser(const std::function<bool()>& check) {
    const int status = InChildProcess([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 3;
        return check() ? 0 : 1;
    });
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace lumora::support
