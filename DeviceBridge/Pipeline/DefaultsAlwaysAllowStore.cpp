/*
 * Keeps the allowances as joined texts in one defaults entry. Each change reads the whole array
 * into a set, edits it and writes it back sorted, all under one lock, so two threads using the
 * same store cannot lose each other's change. Only all splits the texts into pairs again.
 */
#include "DeviceBridge/Pipeline/DefaultsAlwaysAllowStore.h"

#include <QStringList>

#include <algorithm>

namespace tandrel {

namespace {

// At the first separator that ends a non-empty piece; empty pieces are dropped, so leading
// separators are skipped and an entry with an empty kind or detail yields one piece.
QStringList splitOnce(const QString& text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != QChar(AlwaysAllowStore::unitSeparator))
            continue;
        const bool appended = at > start;
        // For kind, separator, a, separator, b, the first separator yields kind and ends the loop,
        // so the rest keeps its own separator as the detail. With a leading separator nothing is
        // appended and the scan goes on.
        if (appended)
            pieces.append(text.mid(start, at - start));
        start = at + 1;
        if (appended)
            break;
    }
    if (start < text.size())
        pieces.append(text.mid(start));
    return pieces;
}

} // namespace

DefaultsAlwaysAllowStore::DefaultsAlwaysAllowStore(std::shared_ptr<Defaults> defaults, QString key)
    : m_defaults(std::move(defaults))
    , m_key(std::move(key))
{
}

bool DefaultsAlwaysAllowStore::contains(const JobKind& kind, const QString& key) const
{
    std::lock_guard guard(m_lock);
    return read().contains(combinedKey(kind, key));
}

void DefaultsAlwaysAllowStore::add(const JobKind& kind, const QString& key)
{
    std::lock_guard guard(m_lock);
    QSet<QString> entries = read();
    entries.insert(combinedKey(kind, key));
    write(entries);
}

void DefaultsAlwaysAllowStore::remove(const JobKind& kind, const QString& key)
{
    std::lock_guard guard(m_lock);
    QSet<QString> entries = read();
    entries.remove(combinedKey(kind, key));
    write(entries);
}

std::vector<AlwaysAllowStore::Entry> DefaultsAlwaysAllowStore::all() const
{
    QStringList texts;
    {
        std::lock_guard guard(m_lock);
        // Only the read needs the lock; sorting and splitting work on this call's own copy.
        texts = read().values();
    }
    std::sort(texts.begin(), texts.end());
    std::vector<Entry> entries;
    for (const QString& text : texts) {
        const QStringList pieces = splitOnce(text);
        // Skips a stored text that does not yield both a kind and a detail.
        if (pieces.size() == 2)
            entries.emplace_back(JobKind(pieces[0]), pieces[1]);
    }
    return entries;
}

QSet<QString> DefaultsAlwaysAllowStore::read() const
{
    // Takes no lock itself: callers already hold m_lock, which is not recursive. A missing array
    // counts as no entries, and the set drops duplicates.
    const QStringList stored = m_defaults->stringList(m_key).value_or(QStringList {});
    return QSet<QString>(stored.begin(), stored.end());
}

void DefaultsAlwaysAllowStore::write(const QSet<QString>& entries)
{
    QStringList sorted = entries.values();
    // A set has no stable order, so sorting gives equal sets the same stored array.
    std::sort(sorted.begin(), sorted.end());
    m_defaults->setValue(m_key, sorted);
}

} // namespace tandrel
