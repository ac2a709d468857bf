#pragma once
// The error and warning log: lines kept in memory for the whole run, added from any thread.
// Nothing in the program displays, saves or clears them.
#include <QString>
#include <QStringList>
#include <mutex>

namespace lumora::common {

// A string list whose every operation holds one lock from start to end.
class TThreadSafeStringList {
public:
    void Add(const QString& s);
    // Raises lumora::Error "List index out of bounds (<n>)" for an index out of range.
    void Delete(int n);
    int Count() const;
    // All lines, each followed by CR LF.
    QString GetText() const;

private:
    QString GetString(int n) const;

    QStringList FList;
    mutable std::mutex FLock;
};

// Start-up, after InitProgramFolders: creates the log list and reads the switches "SaveLog",
// "ShowInfo" and "ShowWarning" of section "Syslog" of the shared settings file (all False when a
// key or the settings file is missing). Counted like the folders.
void InitErrorLog();
void DoneErrorLog();

// The log list; null before InitErrorLog and after the last DoneErrorLog.
TThreadSafeStringList* LogLines();
bool SaveLog();
bool ShowInfo();
bool ShowWarning();

// Adds "ERROR: " + text.
void ErrorMessage(const QString& text);
// Adds "WARNING: " + text while ShowWarning is on; does nothing otherwise.
void WarningMessage(const QString& text);

} // namespace lumora::common
