#pragma once

#include <QString>

namespace tandrel {

// On/off switches by text key. A missing or unreadable switch counts as off.
class SwitchStore {
public:
    virtual ~SwitchStore() = default;

    virtual bool isOn(const QString& key) const = 0;
    // On writes the switch, off removes it; a store that cannot do so throws.
    virtual void set(const QString& key, bool on) = 0;
};

} // namespace tandrel
