/*
 * Finds a pairing code in a link and decides what to do with the link. linkAction calls code,
 * which splits the raw text, checks it against one of two link forms and passes the candidate to
 * normalize. A failure at any step comes back as an empty optional, which linkAction turns into
 * notAPairingLink.
 */
#include "DeviceBridge/Model/Pairing.h"

#include <QByteArray>
#include <QStringView>

namespace tandrel::Pairing {

namespace {

// A URI reference split as RFC 3986 does, without decoding or changing letter case.
struct RawLink {
    // The views point into the text given to split, which must outlive the RawLink.
    QStringView scheme;
    std::optional<QStringView> host;
    QStringView path;
    std::optional<QStringView> query;
    std::optional<QStringView> fragment;
};

bool isSchemeCharacter(QChar c, bool first)
{
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return letter || (!first && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
}

std::optional<RawLink> split(QStringView text)
{
    const auto colon = text.indexOf(u':');
    // Rejects both a missing colon (-1) and an empty scheme (0).
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(text[i], i == 0))
            return std::nullopt;
    }
    RawLink link;
    link.scheme = text.left(colon);
    QStringView rest = text.mid(colon + 1);
    // The fragment comes off before the query, because a "?" after the "#" belongs to the
    // fragment.
    if (const auto hash = rest.indexOf(u'#'); hash >= 0) {
        link.fragment = rest.mid(hash + 1);
        rest = rest.left(hash);
    }
    if (const auto question = rest.indexOf(u'?'); question >= 0) {
        link.query = rest.mid(question + 1);
        rest = rest.left(question);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const auto slash = rest.indexOf(u'/');
        QStringView authority = slash < 0 ? rest : rest.left(slash);
        rest = slash < 0 ? QStringView() : rest.mid(slash);
        // Drops the user part, up to the last "@".
        if (const auto at = authority.lastIndexOf(u'@'); at >= 0)
            authority = authority.mid(at + 1);
        // A bracketed IPv6 host holds colons of its own, so it ends at "]"; any other host ends at
        // its first colon, and "example.com:8443" gives "example.com".
        if (authority.startsWith(u'[')) {
            const auto close = authority.indexOf(u']');
            authority = close < 0 ? authority : authority.left(close + 1);
        } else if (const auto port = authority.indexOf(u':'); port >= 0) {
            authority = authority.left(port);
        }
        if (!authority.isEmpty())
            link.host = authority;
    }
    link.path = rest;
    return link;
}

QString percentDecoded(QStringView text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

// The value of the first query item named exactly `name`; none when it is missing or has no value.
std::optional<QString> queryValue(QStringView query, QStringView name)
{
    for (const QStringView item : query.tokenize(u'&')) {
        const auto equals = item.indexOf(u'=');
        const QStringView itemName = equals < 0 ? item : item.left(equals);
        // The name is compared decoded, so "c%6Fde=7KQ4MZ2P" also counts as "code".
        if (percentDecoded(itemName) != name)
            continue;
        // The first match settles the result: "code&code=7KQ4MZ2P" gives none.
        if (equals < 0)
            return std::nullopt;
        return percentDecoded(item.mid(equals + 1));
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> normalize(const QString& text)
{
    QString kept;
    // "7kq4 mz2p" becomes "7KQ4 MZ2P", loses its space and returns as "7KQ4-MZ2P". Separators may
    // stand anywhere, as only the kept characters are counted.
    for (const QChar c : text.toUpper()) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            kept += c;
    }
    if (kept.size() != 8)
        return std::nullopt;
    return kept.left(4) + u'-' + kept.mid(4);
}

std::optional<QString> code(const QString& link, const std::optional<QString>& connectorHost, const QString& scheme)
{
    const auto parts = split(link);
    if (!parts)
        return std::nullopt;
    if (parts->scheme == u"https") {
        // Without a known connector host no https link is accepted.
        if (!parts->host || !connectorHost || parts->host->compare(*connectorHost, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        if (parts->path != u"/pair")
            return std::nullopt;
        // The fragment is taken as written: "#7KQ4%20MZ2P" is not "7KQ4 MZ2P".
        return normalize(parts->fragment.value_or(QStringView()).toString());
    }
    if (scheme.isEmpty() || parts->scheme.compare(scheme, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // A missing host also compares unequal to "pair", so the link is refused without a separate
    // test.
    if (parts->host != u"pair" || !parts->query)
        return std::nullopt;
    const auto value = queryValue(*parts->query, u"code");
    return value ? normalize(*value) : std::nullopt;
}

LinkAction linkAction(const QString& link, const std::optional<QString>& connectorHost, const QString& scheme,
                      bool isPaired)
{
    const auto found = code(link, connectorHost, scheme);
    if (!found)
        return LinkAction::notAPairingLink();
    // The link is judged before the pairing state, so a paired device still reports
    // notAPairingLink for an unrelated link.
    return isPaired ? LinkAction::alreadyPaired() : LinkAction::confirm(*found);
}

} // namespace tandrel::Pairing
