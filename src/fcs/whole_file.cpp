#include "fcs/whole_file.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>

namespace lumora::fcs {

WholeFile::~WholeFile() {
    if (!committed_ && !file_.fileName().isEmpty()) {
        file_.close();
        file_.remove();
    }
}

bool WholeFile::Open() {
    const QFileInfo info(target_);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Kept well below the 255 bytes a file name may take.
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName().left(64) +
                             QStringLiteral(".") +
                             QString::number(QRandomGenerator::global()->generate(), 36) +
                             QStringLiteral(".part");
        file_.setFileName(name);
        // NewOnly: never reuse or follow a file that is already there.
        if (file_.open(QIODevice::ReadWrite | QIODevice::NewOnly))
            return true;
        if (QFile::exists(name))
            continue;
        break;
    }
    error_ = file_.errorString();
    file_.setFileName(QString());
    return false;
}

bool WholeFile::Commit() {
    bool ok = file_.flush();
    if (!ok)
        error_ = file_.errorString();
    file_.close();
    if (ok && file_.error() != QFileDevice::NoError) {
        ok = false;
        error_ = file_.errorString();
    }
    if (ok && std::rename(QFile::encodeName(file_.fileName()).constData(),
                          QFile::encodeName(target_).constData()) != 0) {
        ok = false;
        error_ = qt_error_string(errno);
    }
    if (!ok) {
        file_.remove();
        return false;
    }
    committed_ = true;
    return true;
}

} // namespace lumora::fcs
