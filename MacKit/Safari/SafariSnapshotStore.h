#pragma once

#include "MacKit/Safari/SafariRecords.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tandrel {

// The last few page readings with each element's key, so that an inspection or an action by
// reference is tied to what the agent (and the person approving) was shown. Callable from any thread.
class SafariSnapshotStore {
public:
    using Clock = std::function<double()>; // seconds; callable from any thread

    static constexpr std::size_t kept = 8;
    static constexpr double lifetime = 600;

    struct Entry {
        QString id;
        qint64 window = 0;
        qint64 tab = 0;
        QString origin; // empty when the page's address has none
        QString url;
        std::map<QString, SafariElement> elements; // by reference
        std::map<QString, QString> keys;           // the page's element key by reference
        double at = 0;
    };

    explicit SafariSnapshotStore(Clock now);

    // Replaces an entry of the same identifier and drops the oldest beyond `kept`.
    void put(Entry entry);
    // A recent entry of this tab; throws ActionError for an old, unknown or other tab's snapshot.
    // Expired entries are dropped on the way.
    Entry entry(const QString& id, qint64 window, qint64 tab);
    // The entry and one of its elements whatever its age or tab; none when either is unknown.
    std::optional<std::pair<Entry, SafariElement>> element(const QString& id, const QString& ref) const;

private:
    Clock m_now;
    mutable std::mutex m_lock; // guards m_entries
    std::vector<Entry> m_entries; // oldest first
};

} // namespace tandrel
