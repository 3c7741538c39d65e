/*
 * Reads the service addresses from an information dictionary and derives the account, setup and
 * privacy pages from them. Name and connector are mandatory, while a missing or unparsable support
 * address only leaves the pages built on it empty.
 */
#include "DeviceBridge/Cloud/BrandConfig.h"

namespace tandrel {

namespace {

// The pointer refers into info, so it is good only while that dictionary lives unchanged. A value
// that is not a text counts as absent.
const QString* text(const JSONObject& info, const char* key)
{
    const auto found = info.find(QString::fromLatin1(key));
    return found == info.end() ? nullptr : found->second.string();
}

std::optional<QUrl> parsed(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<BrandConfig> BrandConfig::fromInfo(const JSONObject& info)
{
    const QString* name = text(info, "CFBundleDisplayName");
    if (!name)
        name = text(info, "CFBundleName");
    if (!name)
        return std::nullopt;

    const QString* connector = text(info, "BridgeConnectorURL");
    if (!connector)
        return std::nullopt;
    // QUrl lower-cases the scheme, so the case-sensitive rule is checked on the text as written.
    const std::optional<QUrl> connectorURL = parsed(*connector);
    if (!connectorURL || !connector->startsWith(QLatin1String("https:")))
        return std::nullopt;

    std::optional<QUrl> supportURL;
    if (const QString* support = text(info, "BridgeSupportURL"))
        supportURL = parsed(*support);
    return BrandConfig { *name, *connectorURL, supportURL };
}

QUrl BrandConfig::accountURL() const
{
    QUrl url = connectorURL;
    // Extending the encoded path keeps its escapes: "/a%2Fb" becomes "/a%2Fb/account", and an
    // empty path becomes "/account".
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("account"), QUrl::TolerantMode);
    return url;
}

std::optional<QUrl> BrandConfig::supportPage(const QString& path, const std::optional<QString>& fragment) const
{
    if (!supportURL || !supportURL->isValid())
        return std::nullopt;
    QUrl url = *supportURL;
    // This replaces the support address's own path, and the null query and fragment remove those
    // parts, so only scheme and authority carry over.
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(fragment ? *fragment : QString());
    return url;
}

std::optional<QUrl> BrandConfig::setupURL() const
{
    return supportPage(QStringLiteral("/docs/setup/"), std::nullopt);
}

std::optional<QUrl> BrandConfig::privacyURL() const
{
    return supportPage(QStringLiteral("/privacy"), std::nullopt);
}

std::optional<QUrl> BrandConfig::privacyPage(const std::optional<QString>& section) const
{
    return supportPage(QStringLiteral("/privacy"), section);
}

} // namespace tandrel
