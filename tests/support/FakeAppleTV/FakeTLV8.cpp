/*
 * Packs pairing items as type, length and value bytes, and unpacks them into a map with one entry
 * per type.
 */
#include "FakeAppleTV/FakeTLV8.h"

#include <stdexcept>

namespace tandrel::fake {

QByteArray encodeTLV8(const QList<std::pair<quint8, QByteArray>>& items)
{
    QByteArray out;
    for (const auto& [type, value] : items) {
        QByteArray rest = value;
        // The body runs once even for an empty value, giving a type and a zero length. A value of
        // 600 bytes becomes pieces of 255, 255 and 90.
        do {
            const QByteArray piece = rest.left(255);
            rest.remove(0, piece.size());
            out.append(char(type)).append(char(piece.size())).append(piece);
        } while (!rest.isEmpty());
    }
    return out;
}

QMap<quint8, QByteArray> decodeTLV8(const QByteArray& bytes)
{
    QMap<quint8, QByteArray> items;
    for (qsizetype at = 0; at < bytes.size();) {
        if (at + 1 == bytes.size())
            throw std::runtime_error("TLV8: item has no length");
        const int length = quint8(bytes[at + 1]);
        if (bytes.size() - at - 2 < length)
            throw std::runtime_error("TLV8: item ends past the message");
        // An empty item still creates its entry, so contains can tell it from an absent one.
        items[quint8(bytes[at])] += bytes.mid(at + 2, length);
        at += 2 + length;
    }
    return items;
}

} // namespace tandrel::fake
