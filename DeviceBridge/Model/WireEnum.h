#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace tandrel {

template <typename E>
struct WireName {
    E value;
    const char16_t* text;
};

// An enumeration with a wire form declares, beside itself, its table of wire texts:
//     std::span<const WireName<E>> wireNames(E);
// and gets toWire and fromWire from it. fromWire matches the texts exactly (letter case counts)
// and gives none for any other text.
template <typename E>
    requires requires(E value) { wireNames(value); }
QString toWire(E value)
{
    for (const auto& name : wireNames(value)) {
        if (name.value == value)
            return QString::fromUtf16(name.text);
    }
    return {};
}

template <typename E>
    requires requires(E value) { wireNames(value); }
std::optional<E> fromWire(QStringView text)
{
    for (const auto& name : wireNames(E {})) {
        if (text == QStringView(name.text))
            return name.value;
    }
    return std::nullopt;
}

} // namespace tandrel
