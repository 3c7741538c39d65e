#pragma once

#include "DeviceBridge/Services/AppleService.h"
#include "Platform/LocalAuthentication.h"
#include "Tandrel/Settings/SwitchChange.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

class ActivityLog;
class SwitchStore;

// The person's switches over the signed switch store. A change that lets the AI agent reach more
// (approving, passwords, Terminal) needs the person's confirmation first; every stored change, and
// every change the store or the platform refused, is logged as a setting line.
class MacSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canApprove READ canApprove NOTIFY changed)
    Q_PROPERTY(bool agentScripts READ agentScripts NOTIFY changed)
    Q_PROPERTY(bool appControl READ appControl NOTIFY changed)
    Q_PROPERTY(bool keychain READ keychain NOTIFY changed)
    Q_PROPERTY(bool terminal READ terminal NOTIFY changed)
public:
    enum class Switch { canApprove, agentScripts, appControl, keychain, terminal };
    // Why a switch that needs the person's confirmation stays as it was on a machine that cannot ask.
    static inline const QString cannotConfirmText
        = QStringLiteral("This Mac has no way to confirm it's you, so this switch stays as it was.");
    static QString key(Switch which);
    static QString title(Switch which);
    // The switch's short name as the command line gives it ("appControl"), and the switch by it.
    static QString name(Switch which);
    static std::optional<Switch> fromName(QStringView name);

    // The switch store in use at the moment of each call.
    using StoreSource = std::function<std::shared_ptr<SwitchStore>()>;
    // Asks the platform for access to a service's data; true when given.
    using AccessRequest = std::function<QCoro::Task<bool>(AppleService)>;

    MacSettings(StoreSource store, LocalAuthentication authentication, AccessRequest access,
        QObject* parent = nullptr);

    bool isOn(Switch which) const;
    bool canApprove() const { return isOn(Switch::canApprove); }
    bool agentScripts() const { return isOn(Switch::agentScripts); }
    bool appControl() const { return isOn(Switch::appControl); }
    bool keychain() const { return isOn(Switch::keychain); }
    bool terminal() const { return isOn(Switch::terminal); }
    const QSet<AppleService>& services() const { return m_services; }

    void reload();
    // Stored, or refused with the reason; never throws.
    QCoro::Task<SwitchChange> set(Switch which, bool on, ActivityLog& log);
    // As above, with the confirmation given by `confirm` in place of the person's.
    QCoro::Task<SwitchChange> set(Switch which, bool on, ActivityLog& log, LocalAuthentication confirm);
    QCoro::Task<SwitchChange> setService(AppleService service, bool on, ActivityLog& log);

signals:
    void changed();

private:
    SwitchChange store(const QString& key, bool on, const QString& title, const QString& line, ActivityLog& log);

    StoreSource m_store;
    LocalAuthentication m_authentication;
    AccessRequest m_access;
    QSet<Switch> m_on;
    QSet<AppleService> m_services;
};

} // namespace tandrel
