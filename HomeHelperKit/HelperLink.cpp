/*
 * Converts between the helper's links and their text. parse lets LinkText cut the text up, then
 * picks the kind by host alone; a path or query is ignored, and a fragment matters only to pair.
 * text writes the form that parse reads back.
 */
#include "HomeHelperKit/HelperLink.h"

#include "DeviceBridge/Model/Pairing.h"
#include "HomeHelperKit/LinkText.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

QString HelperLink::desktopEntry()
{
    return QString::fromLatin1(helperIdentifier) + u".desktop"_s;
}

std::optional<HelperLink> HelperLink::parse(const QString& text)
{
    const LinkText link = LinkText::split(text);
    if (link.scheme != QLatin1String(scheme))
        return std::nullopt;
    if (!link.host || link.host->isEmpty() || *link.host == u"show"_s)
        return show();
    if (*link.host == u"pair"_s) {
        if (const auto code = Pairing::normalize(link.fragment.value_or(QString())))
            return pair(*code);
        return std::nullopt;
    }
    if (*link.host == u"hello"_s)
        return hello();
    if (*link.host == u"start"_s)
        return start();
    if (*link.host == u"stop"_s)
        return stop();
    return std::nullopt;
}

std::optional<HelperLink> HelperLink::from(const QUrl& url)
{
    return parse(url.toString());
}

QString HelperLink::text() const
{
    const QString prefix = QString::fromLatin1(scheme) + u"://"_s;
    switch (m_kind) {
    case Kind::pair:
        return prefix + u"pair#"_s + m_code;
    case Kind::hello:
        return prefix + u"hello"_s;
    case Kind::start:
        return prefix + u"start"_s;
    case Kind::stop:
        return prefix + u"stop"_s;
    case Kind::show:
        return prefix + u"show"_s;
    }
    // The switch has no default and returns for each Kind, so this line serves only a value
    // outside the enum.
    return prefix;
}

QUrl HelperLink::url() const
{
    return QUrl(text(), QUrl::TolerantMode);
}

} // namespace tandrel
