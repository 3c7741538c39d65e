#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"

#include <QStringList>

#include <algorithm>

namespace tandrel {

QString MemoryAlwaysAllowStore::entry(const JobKind& kind, const QString& key)
{
    return kind.rawValue + u'|' + key;
}

bool MemoryAlwaysAllowStore::contains(const JobKind& kind, const QString& key) const
{
    std::lock_guard guard(m_lock);
    return m_items.contains(entry(kind, key));
}

void MemoryAlwaysAllowStore::add(const JobKind& kind, const QString& key)
{
    std::lock_guard guard(m_lock);
    m_items.insert(entry(kind, key));
}

void MemoryAlwaysAllowStore::remove(const JobKind& kind, const QString& key)
{
    std::lock_guard guard(m_lock);
    m_items.remove(entry(kind, key));
}

std::vector<AlwaysAllowStore::Entry> MemoryAlwaysAllowStore::all() const
{
    QStringList texts;
    {
        std::lock_guard guard(m_lock);
        texts = m_items.values();
    }
    std::sort(texts.begin(), texts.end());
    std::vector<Entry> entries;
    for (const QString& text : texts) {
        const qsizetype bar = text.indexOf(u'|');
        if (bar >= 0)
            entries.emplace_back(JobKind(text.left(bar)), text.mid(bar + 1));
    }
    return entries;
}

} // namespace tandrel
