/*
 * Runs a prepared SQLite statement: bind fills its parameters and returns the statement for
 * chaining, run steps through the rows, and the column readers serve the row function while it is
 * called. After each run the statement is reset and its bindings are cleared, so all values must
 * be bound again before the next one.
 */
#include "DeviceBridge/Files/SQLiteStatement.h"

#include "DeviceBridge/Files/SQLiteDatabase.h"

#include <sqlite3.h>

namespace tandrel {

SQLiteStatement::SQLiteStatement(SQLiteDatabase& database, const char* sql)
    : m_database(database)
{
    // Only the first statement in the text is compiled. On failure SQLite leaves m_statement null,
    // so a throw from here leaks nothing.
    if (const int code = sqlite3_prepare_v3(database.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr);
        code != SQLITE_OK)
        database.fail(code);
}

SQLiteStatement::~SQLiteStatement()
{
    sqlite3_finalize(m_statement);
}

SQLiteStatement& SQLiteStatement::bind(int index, double value)
{
    if (const int code = sqlite3_bind_double(m_statement, index, value); code != SQLITE_OK)
        m_database.fail(code);
    return *this;
}

SQLiteStatement& SQLiteStatement::bind(int index, qint64 value)
{
    if (const int code = sqlite3_bind_int64(m_statement, index, value); code != SQLITE_OK)
        m_database.fail(code);
    return *this;
}

SQLiteStatement& SQLiteStatement::bind(int index, const QString& text)
{
    return bind(index, text.toUtf8());
}

// An empty optional binds SQL NULL; a present but empty string goes on as text.
SQLiteStatement& SQLiteStatement::bind(int index, const std::optional<QString>& text)
{
    if (text)
        return bind(index, *text);
    if (const int code = sqlite3_bind_null(m_statement, index); code != SQLITE_OK)
        m_database.fail(code);
    return *this;
}

SQLiteStatement& SQLiteStatement::bind(int index, const QByteArray& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which the QString overload needs because its
    // UTF-8 buffer is gone once the call returns.
    if (const int code = sqlite3_bind_text64(m_statement, index, text.constData(), sqlite3_uint64(text.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
        code != SQLITE_OK)
        m_database.fail(code);
    return *this;
}

// Two rows take three steps: the function is called after the first and second, and the third
// reports the end. The function must not run this same statement, since the inner run would reset
// it under the outer loop.
void SQLiteStatement::run(const std::function<void(const SQLiteStatement& row)>& row)
{
    // Reset however the run ends, so the statement holds no read open and its bindings start over.
    struct Reset {
        sqlite3_stmt* statement;
        ~Reset()
        {
            // Resetting alone would keep the old bindings. After a failed step the error has
            // already been built from the connection when this runs.
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    } reset { m_statement };
    for (;;) {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_DONE)
            return;
        if (code != SQLITE_ROW)
            m_database.fail(code);
        if (row)
            row(*this);
    }
}

// Ask this before text or bytes: once they have converted a value, SQLite no longer defines its
// reported type.
bool SQLiteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

double SQLiteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

// NULL reads as 0, and a real such as 3.7 as 3.
qint64 SQLiteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SQLiteStatement::text(int column) const
{
    return QString::fromUtf8(bytes(column));
}

QByteArrayView SQLiteStatement::bytes(int column) const
{
    // The text is fetched before its length, because fetching can convert the value to UTF-8 and
    // change its size. NULL gives a null pointer and length 0, an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

} // namespace tandrel
