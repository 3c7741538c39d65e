/*
 * Converts between the links opened back to the Mac app and their text, with the host choosing the
 * kind. Unlike HelperLink, a link without a host is refused here.
 */
#include "HomeHelperKit/MacAppLink.h"

#include "HomeHelperKit/HelperNonce.h"
#include "HomeHelperKit/LinkText.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

std::optional<MacAppLink> MacAppLink::parse(const QString& text)
{
    const LinkText link = LinkText::split(text);
    if (link.scheme != QLatin1String(scheme) || !link.host)
        return std::nullopt;
    if (*link.host == u"home-helper"_s) {
        if (link.fragment && HelperNonce::isValid(*link.fragment))
            return ready(*link.fragment);
        return std::nullopt;
    }
    if (*link.host == u"home-helper-on"_s)
        return running();
    return std::nullopt;
}

std::optional<MacAppLink> MacAppLink::from(const QUrl& url)
{
    // A valid nonce holds only letters, digits, "-" and "_", which QUrl leaves unescaped, so it
    // survives this trip unchanged.
    return parse(url.toString());
}

QString MacAppLink::text() const
{
    const QString prefix = QString::fromLatin1(scheme) + u"://"_s;
    if (m_kind == Kind::ready)
        return prefix + u"home-helper#"_s + m_nonce;
    // With two kinds, whatever is not ready is written as running; a third kind would need its own
    // branch.
    return prefix + u"home-helper-on"_s;
}

QUrl MacAppLink::url() const
{
    return QUrl(text(), QUrl::TolerantMode);
}

} // namespace tandrel
