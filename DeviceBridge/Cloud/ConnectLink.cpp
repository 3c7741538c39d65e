/*
 * Takes the request id from a link's fragment once the rest of the link has passed. The id and the
 * absence of a query are checked first for both kinds of link; then the scheme picks the web rule
 * or the app rule.
 */
#include "DeviceBridge/Cloud/ConnectLink.h"

#include "DeviceBridge/Cloud/AppConnectAPI.h"

#include <QSet>

namespace tandrel::ConnectLink {

namespace {

// An empty user part ("https://@host") is a user part all the same.
bool hasPortOrUser(const QUrl& link)
{
    return link.port() != -1 || !link.userInfo().isNull();
}

} // namespace

std::optional<QString> requestID(const QUrl& link, const QStringList& hosts, const std::optional<QString>& appScheme)
{
    if (!link.hasFragment())
        return std::nullopt;
    // The encoded form, so that no percent escape can smuggle a character past the id check.
    const QString candidate = link.fragment(QUrl::FullyEncoded);
    if (!AppConnectAPI::isRequestID(candidate) || link.hasQuery())
        return std::nullopt;
    const QString scheme = link.scheme().toLower();
    if (scheme.isEmpty())
        return std::nullopt;
    const QString host = link.host(QUrl::FullyEncoded).toLower();
    const QString path = link.path(QUrl::FullyEncoded);

    if (scheme == u"https") {
        QSet<QString> accepted;
        for (const QString& name : hosts) {
            // The link's host is compared in its encoded form, so a non-ASCII name matches only if
            // listed as "xn--...".
            if (!name.isEmpty())
                accepted.insert(name.toLower());
        }
        if (host.isEmpty() || !accepted.contains(host) || hasPortOrUser(link))
            return std::nullopt;
        if (path != u"/connect" && path != u"/connect/")
            return std::nullopt;
        return candidate;
    }
    // An appScheme of "https" has no effect, since the web rule has already returned.
    if (!appScheme || scheme != appScheme->toLower())
        return std::nullopt;
    if (host != u"connect" || (!path.isEmpty() && path != u"/") || hasPortOrUser(link))
        return std::nullopt;
    return candidate;
}

std::optional<QString> requestID(const QUrl& link, const QString& host)
{
    return requestID(link, QStringList { host }, std::nullopt);
}

} // namespace tandrel::ConnectLink
