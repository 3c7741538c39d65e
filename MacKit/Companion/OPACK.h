#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <exception>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tandrel {

// The compact self-describing value format of every Companion message body. Texts and byte strings
// are implicitly shared and containers are shared immutable storage, so copying a value (as a
// back-reference does) costs the same whatever its size.
class OPACK {
public:
    using Array = std::vector<OPACK>;
    using Dict = std::map<QString, OPACK>;
    enum class Type { Bool, Int, Double, String, Data, Uuid, Array, Dict, Null };

    struct DecodeError : std::exception {
        explicit DecodeError(QString text) : description(std::move(text)), m_utf8(description.toUtf8()) { }
        const char* what() const noexcept override { return m_utf8.constData(); }
        bool operator==(const DecodeError& other) const { return description == other.description; }

        QString description;

    private:
        QByteArray m_utf8;
    };

    OPACK() = default; // null
    OPACK(bool value) : m_value(value) { }
    OPACK(int value) : m_value(qint64(value)) { }
    OPACK(qint64 value) : m_value(value) { }
    OPACK(double value) : m_value(value) { }
    OPACK(const char* text) : m_value(QString::fromUtf8(text)) { }
    OPACK(QString text) : m_value(std::move(text)) { }
    OPACK(Array items) : m_value(std::make_shared<const Array>(std::move(items))) { }
    OPACK(Dict entries) : m_value(std::make_shared<const Dict>(std::move(entries))) { }

    static OPACK null() { return OPACK(); }
    static OPACK data(QByteArray bytes);
    static OPACK uuid(QByteArray bytes);
    // A dictionary literal: when a key occurs twice the later value wins.
    static OPACK dict(std::initializer_list<std::pair<QString, OPACK>> entries);

    Type type() const;

    // The most a decoded value may hold, its texts, containers and remembered values counted.
    static constexpr quint64 mostDecodedBytes = quint64(64) << 20;
    static const QString tooLargeText;

    QByteArray encoded() const;
    // The first complete value at the start of the bytes; what follows it is ignored. A message
    // whose value would hold more than mostDecodedBytes is refused with tooLargeText.
    static OPACK decode(QByteArrayView bytes);

    // The value under the key when this is a dictionary that holds it.
    std::optional<OPACK> operator[](const QString& key) const;

    std::optional<bool> boolValue() const;
    std::optional<qint64> intValue() const;
    std::optional<double> doubleValue() const;
    std::optional<QString> stringValue() const;
    std::optional<QByteArray> dataValue() const; // never a uuid's bytes
    std::optional<QByteArray> uuidValue() const;
    std::optional<Array> arrayValue() const;
    std::optional<Dict> dictValue() const;

    // A readable rendering, for dictionary keys that are not texts and for messages.
    QString description() const;

    // Structural: a NaN equals nothing, and data never equals a uuid with the same bytes.
    bool operator==(const OPACK& other) const;

private:
    struct Data {
        QByteArray bytes;
    };
    struct Uuid {
        QByteArray bytes;
    };
    using Value = std::variant<std::monostate, bool, qint64, double, QString, Data, Uuid,
        std::shared_ptr<const Array>, std::shared_ptr<const Dict>>;

    explicit OPACK(Value value) : m_value(std::move(value)) { }
    void encodeInto(QByteArray& out) const;
    friend class OPACKReader;

    Value m_value;
};

} // namespace tandrel
