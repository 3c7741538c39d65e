#pragma once

#include "DeviceBridge/Pipeline/AlwaysAllowStore.h"

#include <QSet>

#include <mutex>

namespace tandrel {

// Always-allow pairs for the life of the object; entries are the kind, "|" and the detail.
class MemoryAlwaysAllowStore : public AlwaysAllowStore {
public:
    bool contains(const JobKind& kind, const QString& key) const override;
    void add(const JobKind& kind, const QString& key) override;
    void remove(const JobKind& kind, const QString& key) override;
    std::vector<Entry> all() const override;

private:
    static QString entry(const JobKind& kind, const QString& key);

    mutable std::mutex m_lock;
    QSet<QString> m_items;
};

} // namespace tandrel
