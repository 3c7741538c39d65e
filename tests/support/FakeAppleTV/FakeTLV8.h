#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <utility>

namespace tandrel::fake {

// The Apple TV's own TLV8 coder for pairing records.
QByteArray encodeTLV8(const QList<std::pair<quint8, QByteArray>>& items);
// Fragments of one type are joined; throws std::runtime_error with the device's texts.
QMap<quint8, QByteArray> decodeTLV8(const QByteArray& bytes);

} // namespace tandrel::fake
