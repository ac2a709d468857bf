#include "common/system_log.h"

#include "common/ansi_codepage.h"
#include "common/date_time.h"
#include "common/error_log.h"
#include "common/program_folders.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QThread>
#include <exception>

namespace lumora::common {

TSyslog::TSyslog(QString logDir, TShowMessage showMessage)
    : logDir_(std::move(logDir)), showMessage_(std::move(showMessage)) {}

TSyslog::~TSyslog() = default;

bool TSyslog::OnMainThread() const {
    return QThread::currentThread() == thread();
}

void TSyslog::Post(int notice) {
    QMetaObject::invokeMethod(
        this, [this, notice] { HandleNotice(notice); }, Qt::QueuedConnection);
}

void TSyslog::Report(const QString& text) const {
    if (showMessage_)
        showMessage_(text);
    else
        ErrorMessage(text);
}

void TSyslog::Log(const QString& msg, bool bizdaty) {
    try {
        const QString line =
            bizdaty ? msg : DateTimeText(QDateTime::currentDateTime()) + u' ' + msg;
        if (OnMainThread()) {
            WriteLogLine(line);
        } else {
            {
                std::lock_guard lock(lockLog_);
                logList_.append(line);
            }
            Post(WriteLinesNotice);
        }
    } catch (...) {
        Report(QStringLiteral("Syslog Error!"));
    }
}

void TSyslog::Progress(int percent) {
    if (!OnProgress)
        return;
    try {
        if (OnMainThread()) {
            OnProgress(percent);
        } else {
            fpercent_ = percent;
            Post(ProgressNotice);
        }
    } catch (...) {
    }
}

void TSyslog::Status(const QString& msg) {
    if (!OnStatus)
        return;
    try {
        if (OnMainThread()) {
            OnStatus(msg);
        } else {
            {
                std::lock_guard lock(lockStatus_);
                mess_ = msg;
            }
            Post(StatusNotice);
        }
    } catch (...) {
    }
}

QString TSyslog::DayFileName(const QDate& date) const {
    return logDir_ + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

void TSyslog::WriteLogLine(const QString& line) {
    if (OnLog)
        OnLog(line);
    try {
        if (logDir_.isEmpty())
            throw std::runtime_error("The log folder is unknown.");
        QDir dir(logDir_);
        // Only the last level: a missing per-user folder makes the open below fail.
        if (!dir.exists())
            QDir().mkdir(logDir_);
        QFile file(DayFileName(QDate::currentDate()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            throw std::runtime_error(
                ("Cannot open file \"" + file.fileName() + "\". " + file.errorString())
                    .toStdString());
        const QByteArray bytes = ToAnsi(line) + "\r\n";
        if (file.write(bytes) != bytes.size())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::exception& e) {
        Report(QStringLiteral("Cannot open LOG FILE! ") + QString::fromUtf8(e.what()));
    }
}

void TSyslog::WriteQueuedLines() {
    // A failed write shows a message box whose event loop may handle the next notice here:
    // that nested call leaves the lines to the loop already running, which keeps their order.
    if (writingLines_)
        return;
    writingLines_ = true;
    const auto done = qScopeGuard([this] { writingLines_ = false; });
    for (;;) {
        QString line;
        {
            // Never held while writing: the write may run the event loop.
            std::lock_guard lock(lockLog_);
            if (logList_.isEmpty())
                return;
            line = logList_.takeFirst();
        }
        try {
            WriteLogLine(line);
        } catch (...) {
            // The line stays and goes out again with the next notice.
            std::lock_guard lock(lockLog_);
            logList_.prepend(line);
            return;
        }
    }
}

void TSyslog::HandleNotice(int notice) {
    switch (notice) {
    case WriteLinesNotice:
        WriteQueuedLines();
        break;
    case ProgressNotice:
        if (OnProgress)
            OnProgress(fpercent_.load());
        break;
    case StatusNotice:
        if (OnStatus) {
            // The lock guards the text only: the handler may run the event loop (a message
            // box), which can handle the next status notice on this same thread.
            QString msg;
            {
                std::lock_guard lock(lockStatus_);
                msg = mess_;
            }
            try {
                OnStatus(msg);
            } catch (...) {
            }
        }
        break;
    default:
        break;
    }
}

namespace {
std::unique_ptr<TSyslog> gSyslog;
int gSyslogUsers = 0;
} // namespace

void InitSystemLog(TShowMessage showMessage) {
    if (gSyslogUsers++ == 0)
        gSyslog = std::make_unique<TSyslog>(Folders().LogDir, std::move(showMessage));
}

void DoneSystemLog() {
    if (gSyslogUsers > 0 && --gSyslogUsers == 0)
        gSyslog.reset();
}

TSyslog* SystemLog() {
    return gSyslog.get();
}

} // namespace lumora::common
