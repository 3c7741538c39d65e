/*
 * Turns byte strings into unpadded URL-safe Base64 and back. Decoding rewrites the text to the
 * standard alphabet, restores the padding and then leaves the verdict to Qt's strict decoder, so a
 * bad text gives nullopt and not partial bytes.
 */
#include "DeviceBridge/Cloud/Base64URL.h"

namespace tandrel::Base64URL {

QString encode(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> decode(const QString& text)
{
    QByteArray standard;
    standard.reserve(text.size() + 3);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool base = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (u == '-' || u == '+')
            standard.append('+');
        else if (u == '_' || u == '/')
            standard.append('/');
        else if (base)
            standard.append(char(u));
        else
            return std::nullopt;
    }
    // One character past a multiple of four carries fewer than eight bits: no byte can end there.
    if (standard.size() % 4 == 1)
        return std::nullopt;
    // Six characters gain two "=" and seven gain one; an empty text needs none and decodes to
    // empty bytes, not to nullopt.
    while (standard.size() % 4 != 0)
        standard.append('=');
    auto result = QByteArray::fromBase64Encoding(standard, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

} // namespace tandrel::Base64URL
