#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

struct Job;

// The strict reader of a job's arguments: a value of another JSON type counts as absent, and
// nothing is converted between types (the text "42" is not a number, the number 1 is not a flag).
class Args {
public:
    explicit Args(const Job& job);
    explicit Args(JSONObject raw) : m_raw(std::move(raw)) { }

    const JSONObject& raw() const { return m_raw; }

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    // A number truncated toward zero; none when it is not finite or beyond the 64-bit range.
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    // The strings of an array, in order; other elements are skipped. Empty for anything else.
    QStringList strings(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    // A string of at least one character, or an ExecutorError (invalid_input) naming the key.
    QString need(const QString& key) const;

    // An ISO 8601 date-time with a zone ("2024-05-01T09:30:00Z", with or without a fraction of a
    // second, "Z" or an offset "+02:00") or a full date ("2024-05-01", midnight UTC). Stricter than
    // QDateTime's reader, which takes a date-time without a zone as local time.
    static std::optional<QDateTime> parseDate(const QString& text);
    // JSON null without a date, else its UTC date-time in whole seconds ending in "Z".
    static JSONValue iso(const std::optional<QDateTime>& date);

private:
    const JSONValue* find(const QString& key) const;

    JSONObject m_raw;
};

} // namespace tandrel
