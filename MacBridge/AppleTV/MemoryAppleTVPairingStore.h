#pragma once

#include "MacBridge/AppleTV/AppleTVPairingStore.h"

#include <mutex>

namespace tandrel {

// The list in this process, for tests. Saving never fails.
class MemoryAppleTVPairingStore : public AppleTVPairingStore {
public:
    explicit MemoryAppleTVPairingStore(QList<SavedAppleTV> items = {}) : m_items(std::move(items)) { }

    QList<SavedAppleTV> items() const;

    QCoro::Task<QList<SavedAppleTV>> load() override;
    QCoro::Task<QList<SavedAppleTV>> loadForChange() override;
    QCoro::Task<void> save(QList<SavedAppleTV> list) override;

private:
    mutable std::mutex m_lock;
    QList<SavedAppleTV> m_items;
};

} // namespace tandrel
