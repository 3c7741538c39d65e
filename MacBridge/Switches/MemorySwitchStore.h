#pragma once

#include "MacBridge/Switches/SwitchStore.h"

#include <QSet>

#include <mutex>

namespace tandrel {

// Switches that last as long as the object: until the app installs the signed store, and in tests.
class MemorySwitchStore : public SwitchStore {
public:
    bool isOn(const QString& key) const override;
    void set(const QString& key, bool on) override;

private:
    mutable std::mutex m_lock;
    QSet<QString> m_on;
};

} // namespace tandrel
