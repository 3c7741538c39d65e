#pragma once

#include "Platform/MemoryKeychain.h"
#include "support/WindowHarness/WindowHarness.h"

namespace tandrel::test {

// A keychain that refuses every write while locked, as a locked keychain does.
class LockableKeychain : public MemoryKeychain {
public:
    explicit LockableKeychain(bool locked = false) : locked(locked) { }

    std::int32_t add(const KeychainItem& item, const QByteArray& data, const std::optional<QString>& label) override
    {
        return locked ? KeychainStatus::interactionNotAllowed : MemoryKeychain::add(item, data, label);
    }
    std::int32_t update(const KeychainItem& item, const QByteArray& data) override
    {
        return locked ? KeychainStatus::interactionNotAllowed : MemoryKeychain::update(item, data);
    }
    std::int32_t replace(const KeychainItem& item, const QByteArray& data) override
    {
        return locked ? KeychainStatus::interactionNotAllowed : MemoryKeychain::replace(item, data);
    }
    std::int32_t remove(const KeychainItem& item) override
    {
        return locked ? KeychainStatus::interactionNotAllowed : MemoryKeychain::remove(item);
    }

    bool locked;
};

// A row for one of the settings' switches, flipped through the switch action, as the panes build it.
inline QQuickItem* settingsSwitchRow(WindowHarness& harness, const QString& name, const QString& title)
{
    return harness.load(QStringLiteral(R"qml(
        SwitchRow {
            width: 400; title: "%2"
            isOn: AppEnvironment.settings.%1
            set: on => AppEnvironment.applySwitch("%1", on)
        })qml").arg(name, title), 400, 60);
}

} // namespace tandrel::test
