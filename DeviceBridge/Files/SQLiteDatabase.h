#pragma once

#include "DeviceBridge/Files/SQLiteStatement.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

struct sqlite3;

namespace tandrel {

// A failed SQLite call: the database's path and SQLite's own words, and its extended result code.
class SQLiteError : public std::runtime_error {
public:
    SQLiteError(const QString& message, int code) : std::runtime_error(message.toStdString()), m_code(code) { }
    // Damage found by a check rather than by a failed call.
    static SQLiteError corruption(const QString& message);
    int code() const { return m_code; }
    // The file is not a database, or its content is damaged.
    bool isCorruption() const;

private:
    int m_code;
};

// One connection to a SQLite database file, open for reading and writing, with its prepared
// statements kept for reuse. Every failure throws SQLiteError.
class SQLiteDatabase {
public:
    // Opens the file, creating it when it is missing.
    explicit SQLiteDatabase(QString path);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    const QString& path() const { return m_path; }
    // True when the file could only be opened for reading.
    bool readOnly() const;
    // Rows changed by the last statement that changed any.
    qint64 changes() const;

    // Runs statements that give no rows.
    void execute(const char* sql);
    // The statement for this text, prepared on first use; the text must outlive the database.
    SQLiteStatement& statement(const char* sql);
    // Runs the work as one transaction, committed when it returns and rolled back when it throws.
    void transaction(const std::function<void()>& work);

    sqlite3* handle() const { return m_db; }
    // Throws the error of the last call that failed with this code.
    [[noreturn]] void fail(int code) const;

private:
    QString m_path;
    sqlite3* m_db = nullptr;
    std::map<const char*, std::unique_ptr<SQLiteStatement>> m_statements;
};

} // namespace tandrel
