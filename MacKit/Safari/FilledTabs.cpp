#include "MacKit/Safari/FilledTabs.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

FilledTabs::FilledTabs(Clock now)
    : m_now(std::move(now))
{
}

QString FilledTabs::tabKey(qint64 window, qint64 tab)
{
    return u"tab:"_s + QString::number(window) + u'/' + QString::number(tab);
}

QString FilledTabs::siteKey(const QString& origin)
{
    return u"site:"_s + origin.toLower();
}

void FilledTabs::mark(qint64 window, qint64 tab, const std::optional<QString>& origin)
{
    const double now = m_now();
    const std::lock_guard lock(m_lock);
    m_marks[tabKey(window, tab)] = now;
    if (origin)
        m_marks[siteKey(*origin)] = now;
}

bool FilledTabs::isFresh(qint64 window, qint64 tab, const std::optional<QString>& origin)
{
    const double now = m_now();
    const std::lock_guard lock(m_lock);
    std::erase_if(m_marks, [&](const auto& mark) { return now - mark.second >= lifetime; });
    return m_marks.contains(tabKey(window, tab)) || (origin && m_marks.contains(siteKey(*origin)));
}

} // namespace tandrel
