/*
 * Cuts a link into scheme, host and fragment in one pass from the outside in. Each early return
 * hands back the parts found so far.
 */
#include "HomeHelperKit/LinkText.h"

namespace tandrel {

namespace {

bool isSchemeCharacter(QChar c, bool first)
{
    if (c.unicode() >= 0x80)
        return false;
    if (c.isLetter())
        return true;
    return !first && (c.isDigit() || c == u'+' || c == u'-' || c == u'.');
}

} // namespace

LinkText LinkText::split(const QString& text)
{
    LinkText link;
    QString rest = text;
    // The fragment comes off first, so a ":", "/" or "@" inside it cannot be taken for part of the
    // scheme or host.
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        link.fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    const qsizetype colon = rest.indexOf(u':');
    if (colon <= 0)
        return link;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(rest.at(i), i == 0))
            return link;
    }
    link.scheme = rest.left(colon).toLower();
    rest = rest.mid(colon + 1);
    if (!rest.startsWith(QStringLiteral("//")))
        return link;
    rest = rest.mid(2);
    // Ends the host at whichever stop comes first: "pair?a/b" ends at the "?", giving "pair".
    qsizetype end = rest.size();
    for (QChar stop : { u'/', u'?' }) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    QString authority = rest.left(end);
    // A user or a port is not part of the host.
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (const qsizetype port = authority.lastIndexOf(u':'); port >= 0)
        authority.truncate(port);
    // By now "me:x@Pair:80/a" has become "Pair:80", then "Pair", and is stored as "pair".
    link.host = authority.toLower();
    return link;
}

} // namespace tandrel
