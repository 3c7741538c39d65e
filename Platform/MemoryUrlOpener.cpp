/*
 * Records opens and looks programs up by scheme, lower-cased on storing and on lookup, so one set
 * for "HTTPS" answers an https URL.
 */
#include "Platform/MemoryUrlOpener.h"

namespace tandrel {

bool MemoryUrlOpener::open(const QUrl& url, Mode mode)
{
    m_opened.emplace_back(url, mode);
    return !m_failing.contains(url);
}

std::optional<QString> MemoryUrlOpener::applicationFor(const QUrl& url) const
{
    const auto found = m_applications.constFind(url.scheme().toLower());
    if (found == m_applications.constEnd())
        return std::nullopt;
    return *found;
}

void MemoryUrlOpener::setApplication(const QString& scheme, const std::optional<QString>& desktopEntry)
{
    // Setting a scheme again replaces its program.
    if (desktopEntry)
        m_applications.insert(scheme.toLower(), *desktopEntry);
    else
        m_applications.remove(scheme.toLower());
}

} // namespace tandrel
