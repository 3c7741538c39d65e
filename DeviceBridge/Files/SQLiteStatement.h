#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

struct sqlite3_stmt;

namespace tandrel {

class SQLiteDatabase;

// A prepared statement, run again and again: bind its parameters (numbered from 1), then run it.
// Each run resets it, so no finished read holds the database's snapshot open.
class SQLiteStatement {
public:
    SQLiteStatement(SQLiteDatabase& database, const char* sql);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    SQLiteStatement& bind(int index, double value);
    SQLiteStatement& bind(int index, qint64 value);
    SQLiteStatement& bind(int index, const QString& text);
    SQLiteStatement& bind(int index, const std::optional<QString>& text);
    // UTF-8 text.
    SQLiteStatement& bind(int index, const QByteArray& text);

    // Runs the statement, calling row for each row it gives.
    void run(const std::function<void(const SQLiteStatement& row)>& row = {});

    // Columns of the current row, numbered from 0.
    bool isNull(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    // The column's UTF-8 text, without a copy; valid until the next step.
    QByteArrayView bytes(int column) const;

private:
    SQLiteDatabase& m_database;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace tandrel
