#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tandrel::TLV8 {

// The item types of the pairing records.
enum class Tag : quint8 {
    method = 0x00,
    identifier = 0x01,
    salt = 0x02,
    publicKey = 0x03,
    proof = 0x04,
    encryptedData = 0x05,
    seqNo = 0x06,
    error = 0x07,
    signature = 0x0A,
    name = 0x11,
    flags = 0x13,
};

// Only the types above make a tag.
std::optional<Tag> tagFromRaw(quint8 raw);

// A decoded record: the value of each type byte, its fragments joined; unknown types stay under
// their raw byte.
class Record {
public:
    Record() = default;
    explicit Record(std::map<quint8, QByteArray> items) : m_items(std::move(items)) { }

    std::optional<QByteArray> operator[](Tag tag) const { return (*this)[quint8(tag)]; }
    std::optional<QByteArray> operator[](quint8 type) const;
    const std::map<quint8, QByteArray>& items() const { return m_items; }
    bool operator==(const Record&) const = default;

private:
    std::map<quint8, QByteArray> m_items;
};

// Writes the items in the given order, a value longer than 255 bytes as several items of its type.
QByteArray encode(const std::vector<std::pair<Tag, QByteArray>>& items);
QByteArray encode(const std::vector<std::pair<quint8, QByteArray>>& items);

// Throws OPACK::DecodeError for an item without a length or one that runs past the end.
Record decode(QByteArrayView bytes);

} // namespace tandrel::TLV8
