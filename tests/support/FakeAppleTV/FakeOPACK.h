#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

namespace tandrel::fake {

// The Apple TV's own OPACK coder, written apart from the device's so that a mistake shared by both
// sides cannot pass a test.
struct Value {
    enum class Kind { Bool, Int, Double, Text, Data, Uuid, Array, Dict, Null };
    Kind kind = Kind::Null;
    bool boolean = false;
    qint64 integer = 0;
    double number = 0;
    QString text;
    QByteArray bytes;
    QList<Value> items;
    QList<std::pair<QString, Value>> entries; // in the order they are written

    static Value of(bool value);
    static Value of(qint64 value);
    static Value of(int value) { return of(qint64(value)); }
    static Value of(double value);
    static Value of(const char* value) { return of(QString::fromUtf8(value)); }
    static Value of(QString value);
    static Value data(QByteArray value);
    static Value uuid(QByteArray value);
    static Value array(QList<Value> items);
    static Value dict(QList<std::pair<QString, Value>> entries);
    static Value null() { return Value(); }

    // The entry under the key, or null.
    Value operator[](const QString& key) const;
    bool has(const QString& key) const;
};

// How the fake writes: the shortest forms with sorted keys (as the device must), or forms the
// device's encoder never writes.
struct Style {
    bool longForms = false; // every text and data in its 4-byte length form, every int in 8 bytes
    bool terminated = false; // every array and dictionary closed by 0x03
};

QByteArray encode(const Value& value, Style style = {});
// Throws std::runtime_error with the same texts as the device's decoder.
Value decode(const QByteArray& bytes);

} // namespace tandrel::fake
