#include "fcs/whole_file.h"

#include "common/whole_file_writer.h"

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
    // A file that may not be written is not replaced either, as with every other writer.
    if (!common::TargetIsWritable(target_, error_))
        return false;
    common::RemoveAbandonedParts(target_);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = common::PartFileNameFor(target_);
        file_.setFileName(name);
        // NewOnly: never reuse or follow a file that is already there.
        if (file_.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            common::HoldPartFile(file_.handle());
            return true;
        }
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
