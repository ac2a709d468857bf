#pragma once
// A thin owner of an SQLite connection and of prepared statements on it. Every value reaches
// SQL through a bound parameter; the statement texts are fixed in the code. Failures of the
// database raise lumora::Error with SQLite's own message.
#include <QByteArray>
#include <QString>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace lumora::spectra {

class SqliteConnection {
public:
    // Opens an existing database file for reading and writing; a missing file is an error.
    // createMissing also creates the file.
    explicit SqliteConnection(const QString& fileName, bool createMissing = false);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* Handle() const { return db_; }
    // Runs a statement without parameters and without wanted rows (a pragma, a schema line).
    void Execute(const char* sql);
    void SetBusyTimeout(int milliseconds);
    [[noreturn]] void Fail() const;

private:
    sqlite3* db_ = nullptr;
};

class SqliteQuery {
public:
    SqliteQuery(SqliteConnection& connection, const QString& sql);
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    // Named parameters (":id"); a name used twice in the text is bound once.
    void BindText(const char* name, const QString& value);
    void BindDouble(const char* name, double value);
    void BindInt64(const char* name, int64_t value);
    void BindBlob(const char* name, const QByteArray& value);
    // Positional parameters, counted from 1.
    void BindText(int index, const QString& value);
    void BindInt64(int index, int64_t value);

    // Advances to the next row; false when there is none (then HasRow is false too).
    bool Next();
    bool HasRow() const { return hasRow_; }
    // Runs a statement that returns no rows.
    void Run();
    // Rows changed by the last Run.
    int Changes() const;

    int64_t Int64(int column) const;
    double Double(int column) const;
    // NULL reads as the empty text.
    QString Text(int column) const;
    QByteArray Blob(int column) const;
    // The column of that name in the result; -1 when there is none.
    int ColumnIndex(const QString& name) const;

private:
    int ParameterIndex(const char* name) const;
    void Check(int rc) const;

    SqliteConnection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
    bool hasRow_ = false;
};

// BEGIN on creation; ROLLBACK on destruction unless Commit ran.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void Commit();

private:
    SqliteConnection& connection_;
    bool open_ = true;
};

} // namespace lumora::spectra
