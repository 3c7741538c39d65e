#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tandrel {

// Compact JSON text written straight from values, as QJsonDocument writes it (the same escapes and
// number forms): a store of tens of thousands of records would spend more building QJsonObjects
// than writing the text. The caller gives an object's keys in sorted order, as QJsonObject keeps
// them, so the text is the one QJsonDocument would give.
class JSONText {
public:
    QByteArray text;

    void openObject() { open('{'); }
    void closeObject() { close('}'); }
    void openArray() { open('['); }
    void closeArray() { close(']'); }
    // The key of the next value; a Latin-1 name that needs no escape.
    JSONText& key(const char* name);

    void null();
    void boolean(bool value);
    void integer(qint64 value);
    // Shortest round-trip form; not finite: null.
    void number(double value);
    void string(const QString& value);
    // Null when there is none.
    void string(const std::optional<QString>& value);
    // In UTC with milliseconds ("2031-01-01T09:00:00.000Z"); null when there is none.
    void moment(const std::optional<QDateTime>& value);

private:
    void open(char bracket);
    void close(char bracket);
    // The comma before every element but a container's first and a key's value.
    void separate();

    bool m_first = true;
};

} // namespace tandrel
