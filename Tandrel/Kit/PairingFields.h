#pragma once

#include <QString>

namespace tandrel {

// The pairing form's rule for the code field (the form itself is PairingFields.qml).
struct PairingFields {
    static constexpr qsizetype codeLength = 8;

    // What the code field keeps of a text: the text upper-cased with the full case mapping, then only
    // the user-perceived characters that are one ASCII letter or digit, at most 8 of them. So "ß"
    // gives "SS", and an accented letter goes whole, mark and all.
    static QString normalize(const QString& text);
};

} // namespace tandrel
