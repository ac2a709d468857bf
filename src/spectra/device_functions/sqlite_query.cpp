/*
 * Wraps the SQLite C API in three classes. SqliteConnection opens the file in serialized mode with
 * extended result codes. SqliteQuery prepares one statement, binds named or positional parameters,
 * steps through rows and reads columns. SqliteTransaction brackets work in BEGIN and COMMIT, and
 * rolls back if it is destroyed before Commit. Failures go through Check or Fail, which throw
 * lumora::Error with the connection's latest error message. Queries and transactions keep a
 * reference to their connection, so the connection must outlive them.
 */
#include "spectra/device_functions/sqlite_query.h"

#include "common/ascii_text.h"
#include "common/error.h"

#include <sqlite3.h>

namespace lumora::spectra {

// Without createMissing, an absent file makes the open fail instead of producing a new empty
// database.
SqliteConnection::SqliteConnection(const QString& fileName, bool createMissing) {
    const int flags =
        SQLITE_OPEN_READWRITE | (createMissing ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    const QByteArray name = fileName.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails, so the message is read from that
    // handle before it is closed. sqlite3_errstr(rc) is used only when no handle came back.
    if (rc != SQLITE_OK) {
        const QString message =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw lumora::Error(message + QStringLiteral(": ") + fileName);
    }
    sqlite3_extended_result_codes(db_, 1);
}

SqliteConnection::~SqliteConnection() {
    // Statements are finalised by their owners before the connection goes.
    sqlite3_close(db_);
}

// Reads the connection's most recent error, so it must run right after the failing call, before
// any other call on the connection replaces the message.
void SqliteConnection::Fail() const {
    throw lumora::Error(QString::fromUtf8(sqlite3_errmsg(db_)));
}

void SqliteConnection::Execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail();
}

void SqliteConnection::SetBusyTimeout(int milliseconds) {
    if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK)
        Fail();
}

SqliteQuery::SqliteQuery(SqliteConnection& connection, const QString& sql)
    : connection_(connection) {
    const QByteArray text = sql.toUtf8();
    // Passing the byte length spares SQLite a scan for the terminator. Because no tail pointer is
    // taken, only the first statement in sql is prepared.
    Check(sqlite3_prepare_v2(connection_.Handle(), text.constData(), int(text.size()), &stmt_,
                             nullptr));
}

SqliteQuery::~SqliteQuery() {
    sqlite3_finalize(stmt_);
}

// SQLITE_ROW and SQLITE_DONE are the normal results of sqlite3_step and count as success; every
// other code throws.
void SqliteQuery::Check(int rc) const {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        connection_.Fail();
}

// The name must include its prefix, as in ":id". Index 0 means the statement has no such
// parameter, and that throws instead of leaving a value unbound.
int SqliteQuery::ParameterIndex(const char* name) const {
    const int index = sqlite3_bind_parameter_index(stmt_, name);
    if (index == 0)
        throw lumora::Error(QStringLiteral("Parameter %1 not found").arg(QString::fromUtf8(name)));
    return index;
}

void SqliteQuery::BindText(int index, const QString& value) {
    // An empty text is bound as '' (never NULL), so that ":x = ''" holds for it.
    static const char16_t empty[1] = {0};
    const void* data =
        value.isEmpty() ? static_cast<const void*>(empty) : static_cast<const void*>(value.utf16());
    // The length is in bytes, twice the number of UTF-16 units. SQLITE_TRANSIENT makes SQLite copy
    // the text, so value may go away after the call.
    Check(sqlite3_bind_text16(stmt_, index, data, int(value.size() * 2), SQLITE_TRANSIENT));
}

void SqliteQuery::BindInt64(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
}

void SqliteQuery::BindText(const char* name, const QString& value) {
    BindText(ParameterIndex(name), value);
}

void SqliteQuery::BindDouble(const char* name, double value) {
    Check(sqlite3_bind_double(stmt_, ParameterIndex(name), value));
}

void SqliteQuery::BindInt64(const char* name, int64_t value) {
    BindInt64(ParameterIndex(name), value);
}

void SqliteQuery::BindBlob(const char* name, const QByteArray& value) {
    // A zero-length blob must still be a blob, not NULL: the column is NOT NULL.
    Check(sqlite3_bind_blob64(stmt_, ParameterIndex(name), value.isEmpty() ? "" : value.constData(),
                              sqlite3_uint64(value.size()), SQLITE_TRANSIENT));
}

bool SqliteQuery::Next() {
    const int rc = sqlite3_step(stmt_);
    Check(rc);
    // hasRow_ follows the last step, so HasRow is false after the Next that reaches the end.
    hasRow_ = rc == SQLITE_ROW;
    return hasRow_;
}

// Steps until SQLITE_DONE and discards any rows the statement produces.
void SqliteQuery::Run() {
    while (Next()) {
    }
}

int SqliteQuery::Changes() const {
    // Counts the rows of the connection's latest INSERT, UPDATE or DELETE, whichever query ran it.
    return sqlite3_changes(connection_.Handle());
}

int64_t SqliteQuery::Int64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double SqliteQuery::Double(int column) const {
    return sqlite3_column_double(stmt_, column);
}

QString SqliteQuery::Text(int column) const {
    // The UTF-16 text is fetched before its byte count, so the count refers to the converted form.
    // Halving it gives code units, for example 10 bytes become 5 characters.
    const void* data = sqlite3_column_text16(stmt_, column);
    if (!data)
        return QString();
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    return QString::fromUtf16(static_cast<const char16_t*>(data), bytes / 2);
}

QByteArray SqliteQuery::Blob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int bytes = sqlite3_column_bytes(stmt_, column);
    // A NULL and a zero-length blob both read as an empty array.
    if (!data || bytes <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(data), bytes);
}

int SqliteQuery::ColumnIndex(const QString& name) const {
    const int count = sqlite3_column_count(stmt_);
    for (int i = 0; i < count; ++i) {
        const char* columnName = sqlite3_column_name(stmt_, i);
        // Names are compared ignoring ASCII case, and the first match wins.
        if (columnName && common::AsciiSameText(name, QString::fromUtf8(columnName)))
            return i;
    }
    return -1;
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
    connection_.Execute("BEGIN");
}

SqliteTransaction::~SqliteTransaction() {
    // The rollback's result is ignored so that the destructor never throws.
    if (open_)
        sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::Commit() {
    // open_ is cleared only after COMMIT succeeds; if COMMIT throws, the destructor still issues
    // ROLLBACK.
    connection_.Execute("COMMIT");
    open_ = false;
}

} // namespace lumora::spectra
