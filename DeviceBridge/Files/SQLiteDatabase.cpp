/*
 * Wraps one SQLite connection and turns its failed calls into SQLiteError. Statements are prepared
 * through the connection, cached in it and finalized before it closes; their failures come back
 * through fail, which reads the connection's latest error and so must run before another call on
 * it. The connection is opened without SQLite's own mutex, so two threads must not use it at once.
 */
#include "DeviceBridge/Files/SQLiteDatabase.h"

#include <cstring>
#include <sqlite3.h>

namespace tandrel {

namespace {

// SQLite's words, and the system's when a system call failed under them.
QString reasonOf(sqlite3* db, int code)
{
    QString reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    if (const int error = db ? sqlite3_system_errno(db) : 0; error != 0)
        reason += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    return reason;
}

} // namespace

SQLiteError SQLiteError::corruption(const QString& message)
{
    return SQLiteError(message, SQLITE_CORRUPT);
}

bool SQLiteError::isCorruption() const
{
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = m_code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SQLiteDatabase::SQLiteDatabase(QString path)
    : m_path(std::move(path))
{
    const int code = sqlite3_open_v2(m_path.toUtf8().constData(), &m_db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // A handle comes back even when the open fails; it carries the reason.
        const QString reason = reasonOf(m_db, code);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SQLiteError(QStringLiteral("%1: %2").arg(m_path, reason), code);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

SQLiteDatabase::~SQLiteDatabase()
{
    // sqlite3_close refuses to close while statements are left, and the map itself would be
    // destroyed only after this body.
    m_statements.clear(); // finalized before the connection closes
    sqlite3_close(m_db);
}

bool SQLiteDatabase::readOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

qint64 SQLiteDatabase::changes() const
{
    return sqlite3_changes64(m_db);
}

void SQLiteDatabase::execute(const char* sql)
{
    if (const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); code != SQLITE_OK)
        fail(code);
}

SQLiteStatement& SQLiteDatabase::statement(const char* sql)
{
    // The key is the pointer, not the characters, so equal text at another address gets its own
    // statement. If preparing throws, the entry stays null and the next call tries again.
    auto& prepared = m_statements[sql];
    if (!prepared)
        prepared = std::make_unique<SQLiteStatement>(*this, sql);
    return *prepared;
}

void SQLiteDatabase::transaction(const std::function<void()>& work)
{
    // IMMEDIATE takes the write lock at the start, so the work can't fail later while turning a
    // read into a write. It stands outside the try because a failed BEGIN leaves nothing to roll
    // back; a nested call fails here.
    execute("BEGIN IMMEDIATE");
    try {
        work();
        execute("COMMIT");
    } catch (...) {
        // A failed commit may have ended the transaction already; rolling back is then a no-op.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        // The rollback's own result is ignored, so the caller gets the error that ended the work.
        throw;
    }
}

void SQLiteDatabase::fail(int code) const
{
    const int extended = sqlite3_extended_errcode(m_db);
    throw SQLiteError(QStringLiteral("%1: %2").arg(m_path, reasonOf(m_db, code)), extended != SQLITE_OK ? extended : code);
}

} // namespace tandrel
