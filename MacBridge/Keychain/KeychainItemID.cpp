#include "MacBridge/Keychain/KeychainItemID.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QUrl>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

constexpr std::array<WireName<KeychainItemID::Kind>, 2> kindNames { {
    { KeychainItemID::Kind::generic, u"generic" },
    { KeychainItemID::Kind::internet, u"internet" },
} };

int base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

// RFC 4648 Base64 with nothing tolerated: every character in the alphabet, "=" only as the last one
// or two of the final group. (Qt's decoder skips what it doesn't know.)
std::optional<QByteArray> strictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    while (padding < 2 && text.size() > padding && text[text.size() - 1 - padding] == u'=')
        ++padding;
    QByteArray bytes;
    quint32 bits = 0;
    int count = 0;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        const int value = base64Value(text[i].unicode());
        if (value < 0)
            return std::nullopt;
        bits = (bits << 6) | quint32(value);
        if (++count == 4) {
            bytes += char(bits >> 16);
            bytes += char(bits >> 8);
            bytes += char(bits);
            bits = 0;
            count = 0;
        }
    }
    if (count == 1)
        return std::nullopt;
    if (count == 2)
        bytes += char(bits >> 4);
    if (count == 3) {
        bytes += char(bits >> 10);
        bytes += char(bits >> 2);
    }
    return bytes;
}

} // namespace

std::span<const WireName<KeychainItemID::Kind>> wireNames(KeychainItemID::Kind)
{
    return kindNames;
}

QString KeychainItemID::encoded() const
{
    const QByteArray json = JSCompatibleJSON::utf8(JSONValue::object({ { u"k"_s, toWire(kind) }, { u"s"_s, service }, { u"a"_s, account } }));
    return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<KeychainItemID> KeychainItemID::fromEncoded(const QString& text)
{
    QString standard = text;
    standard.replace(u'-', u'+').replace(u'_', u'/');
    while (standard.size() % 4 != 0)
        standard += u'=';
    const auto bytes = strictBase64(standard);
    if (!bytes)
        return std::nullopt;
    JSONValue value;
    try {
        value = JSONValue::parse(*bytes);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    const JSONObject* members = value.object();
    if (!members)
        return std::nullopt;
    for (const auto& [key, member] : *members)
        if (!member.isString())
            return std::nullopt;
    const auto member = [members](const QString& key) -> std::optional<QString> {
        const auto found = members->find(key);
        return found == members->end() ? std::nullopt : std::optional(*found->second.string());
    };
    const auto kind = member(u"k"_s);
    const auto service = member(u"s"_s);
    const auto account = member(u"a"_s);
    const auto known = kind ? fromWire<Kind>(*kind) : std::nullopt;
    if (!known || !service || !account)
        return std::nullopt;
    return KeychainItemID { *known, *service, *account };
}

QString KeychainItemID::makerPrefix(const QString& bundleIdentifier)
{
    return bundleIdentifier.section(u'.', 0, 1);
}

bool KeychainItemID::isProtected(const QString& makerPrefix) const
{
    const QString s = service.toLower();
    return s.startsWith(u"com.apple."_s) || (!makerPrefix.isEmpty() && s.startsWith(makerPrefix.toLower() + u'.'))
        || s.contains(u"tandrel"_s);
}

std::optional<QString> KeychainItemID::domain() const
{
    const QString s = service.toLower();
    const QUrl url(s);
    QString host = url.isValid() && !url.host().isEmpty() ? url.host() : s;
    if (host.startsWith(u"www."_s))
        host.remove(0, 4);
    if (!host.contains(u'.') || host.startsWith(u'.') || host.endsWith(u'.'))
        return std::nullopt;
    for (const char32_t c : host.toUcs4())
        if (!QChar::isLetterOrNumber(c) && c != U'-' && c != U'.')
            return std::nullopt;
    return host;
}

JSONValue KeychainItemID::toItemObject() const
{
    return JSONValue::object({ { u"id"_s, encoded() }, { u"kind"_s, toWire(kind) }, { u"service"_s, service },
        { u"account"_s, account }, { u"label"_s, label ? JSONValue(*label) : JSONValue() },
        { u"modified"_s, Args::iso(modified) } });
}

} // namespace tandrel
