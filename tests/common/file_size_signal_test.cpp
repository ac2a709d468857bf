// A save past the process's file-size limit, in a child process that starts as a program does:
// with the start-up call the save fails with its reason and the old file stays; without it the
// system ends the process at the write (what the program did before it made the call).
#include "common/error.h"
#include "common/file_size_signal.h"
#include "common/whole_file_writer.h"
#include "support/error_of.h"
#include "support/files.h"
#include "support/full_disk.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

using lumora::common::IgnoreFileSizeSignal;
using lumora::common::WriteWholeFile;
using lumora::support::ErrorOf;
using lumora::support::InChildProcess;
using lumora::support::ReadFile;
using lumora::support::WriteFile;

namespace {

TEST(FileSizeSignal, ASavePastTheLimitFailsWithItsReasonOnlyWhenStartedWithTheCall) {
    struct Case {
        bool startUpCall;
        bool endedBySignal;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.startUpCall);
        QTemporaryDir dir;
        const QString file = dir.filePath("Well_A1.fcs");
        const QByteArray old(300, 'o');
        ASSERT_TRUE(WriteFile(file, old));
        const QString expected =
            QStringLiteral("Cannot write file \"%1\". File too large").arg(file);
        const int status = InChildProcess([&] {
            std::signal(SIGXFSZ, SIG_DFL); // as a program starts, whatever this one does
            if (c.startUpCall)
                IgnoreFileSizeSignal();
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
            return ErrorOf([&] { WriteWholeFile(file, QByteArray(100000, 'n')); }) == expected ? 0
                                                                                               : 1;
        });
        ASSERT_NE(status, -1);
        if (c.endedBySignal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 0) << "not the expected error";
        }
        EXPECT_EQ(ReadFile(file), old);
    }
}

} // namespace
