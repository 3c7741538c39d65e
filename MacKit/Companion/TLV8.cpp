/*
 * Turns lists of type and value pairs into bytes and back, each item being a type byte, a length
 * byte and at most 255 value bytes. The Tag overload of encode hands over to the raw-byte one,
 * which does the splitting. decode joins items of one type wherever they stand, so two separate
 * values under the same type come back as one.
 */
#include "MacKit/Companion/TLV8.h"

#include "MacKit/Companion/OPACK.h"

namespace tandrel::TLV8 {

std::optional<Tag> tagFromRaw(quint8 raw)
{
    switch (raw) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
    case 0x0A: case 0x11: case 0x13:
        return Tag(raw);
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> Record::operator[](quint8 type) const
{
    const auto found = m_items.find(type);
    if (found == m_items.end())
        return std::nullopt;
    return found->second;
}

QByteArray encode(const std::vector<std::pair<Tag, QByteArray>>& items)
{
    std::vector<std::pair<quint8, QByteArray>> raw;
    raw.reserve(items.size());
    for (const auto& [tag, value] : items)
        raw.emplace_back(quint8(tag), value);
    return encode(raw);
}

QByteArray encode(const std::vector<std::pair<quint8, QByteArray>>& items)
{
    QByteArray out;
    for (const auto& [type, value] : items) {
        qsizetype offset = 0;
        // The body runs once even for an empty value, which is written as its type and a zero
        // length. A 600-byte value becomes items of 255, 255 and 90 bytes.
        do {
            const qsizetype piece = std::min<qsizetype>(value.size() - offset, 255);
            out.append(char(type));
            out.append(char(piece));
            out.append(value.constData() + offset, piece);
            offset += piece;
        } while (offset < value.size());
    }
    return out;
}

Record decode(QByteArrayView bytes)
{
    std::map<quint8, QByteArray> items;
    qsizetype p = 0;
    const qsizetype count = bytes.size();
    while (p < count) {
        if (p + 1 >= count)
            throw OPACK::DecodeError(QStringLiteral("TLV8: item has no length"));
        const qsizetype n = quint8(bytes[p + 1]);
        if (p + 2 + n > count)
            throw OPACK::DecodeError(QStringLiteral("TLV8: item ends past the message"));
        // The entry is created even when n is 0, so an empty item is found as an empty value, not
        // as a missing one.
        items[quint8(bytes[p])].append(bytes.sliced(p + 2, n));
        p += 2 + n;
    }
    return Record(std::move(items));
}

} // namespace tandrel::TLV8
