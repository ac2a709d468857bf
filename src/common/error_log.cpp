/*
 * Keeps the run's log lines in a lock-guarded list, plus three switches read once from settings.
 * InitErrorLog and DoneErrorLog are counted, so only the first Init creates the list and reads the
 * switches and only the matching last Done drops them; ErrorMessage and WarningMessage add through
 * AddLine, which silently drops lines while no list exists.
 */
#include "common/error_log.h"

#include "common/error.h"
#include "common/program_folders.h"

#include <memory>

namespace lumora::common {

namespace {

std::unique_ptr<TThreadSafeStringList> logLines;
int initCount = 0;
// Written once at start-up before any other thread exists, only read afterwards.
bool saveLog = false;
bool showInfo = false;
bool showWarning = false;

void AddLine(const QString& line) {
    if (logLines)
        logLines->Add(line);
}

} // namespace

void TThreadSafeStringList::Add(const QString& s) {
    std::lock_guard lock(FLock);
    FList.append(s);
}

void TThreadSafeStringList::Delete(int n) {
    std::lock_guard lock(FLock);
    // The bound is checked under the lock, so a concurrent Delete cannot shrink the list between
    // check and removal.
    if (n < 0 || n >= FList.size())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(n));
    FList.removeAt(n);
}

int TThreadSafeStringList::Count() const {
    std::lock_guard lock(FLock);
    return int(FList.size());
}

QString TThreadSafeStringList::GetString(int n) const {
    std::lock_guard lock(FLock);
    if (n < 0 || n >= FList.size())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(n));
    return FList[n];
}

QString TThreadSafeStringList::GetText() const {
    std::lock_guard lock(FLock);
    QString text;
    for (const QString& line : FList)
        text += line + QStringLiteral("\r\n");
    return text;
}

void InitErrorLog() {
    if (initCount++ > 0)
        return;
    logLines = std::make_unique<TThreadSafeStringList>();
    const IniFile* ini = Folders().DefaultIni.get();
    saveLog = ini && ini->ReadBool(u"Syslog", u"SaveLog", false);
    showInfo = ini && ini->ReadBool(u"Syslog", u"ShowInfo", false);
    showWarning = ini && ini->ReadBool(u"Syslog", u"ShowWarning", false);
}

void DoneErrorLog() {
    // A Done without a matching Init leaves the count at zero instead of going negative.
    if (initCount == 0 || --initCount > 0)
        return;
    logLines.reset();
    saveLog = showInfo = showWarning = false;
}

TThreadSafeStringList* LogLines() {
    return logLines.get();
}
bool SaveLog() {
    return saveLog;
}
bool ShowInfo() {
    return showInfo;
}
bool ShowWarning() {
    return showWarning;
}

void ErrorMessage(const QString& text) {
    // Errors are added whenever the list exists, whatever the switches say.
    AddLine(QStringLiteral("ERROR: ") + text);
}

void WarningMessage(const QString& text) {
    if (showWarning)
        AddLine(QStringLiteral("WARNING: ") + text);
}

} // namespace lumora::common
