#include "Tandrel/Settings/MacSettings.h"

#include "MacBridge/Switches/SwitchStore.h"
#include "Tandrel/Activity/ActivityLog.h"

#include <array>

namespace tandrel {

namespace {

struct SwitchInfo {
    MacSettings::Switch which;
    const char* name;
    const char* title;
};

constexpr std::array<SwitchInfo, 5> switches { {
    { MacSettings::Switch::canApprove, "canApprove", "Can approve actions" },
    { MacSettings::Switch::agentScripts, "agentScripts", "Scripts written by your AI agent" },
    { MacSettings::Switch::appControl, "appControl", "Let your AI agent use apps" },
    { MacSettings::Switch::keychain, "keychain", "Keychain (passwords)" },
    { MacSettings::Switch::terminal, "terminal", "Let my AI agent run Terminal commands" },
} };

// The services whose data the platform guards behind its own access prompt.
bool asksForAccess(AppleService service)
{
    return service == AppleService::reminders || service == AppleService::calendar
        || service == AppleService::contacts || service == AppleService::photos;
}

// The reason shown with the confirmation, or none when the change needs none.
std::optional<QString> confirmationReason(MacSettings::Switch which, bool on)
{
    switch (which) {
    case MacSettings::Switch::canApprove:
        return on ? QStringLiteral("let this Mac approve actions") : QStringLiteral("stop this Mac approving actions");
    case MacSettings::Switch::keychain:
        if (on)
            return QStringLiteral("let your AI agent use passwords saved in your Keychain");
        break;
    case MacSettings::Switch::terminal:
        if (on)
            return QStringLiteral("let your AI agent run Terminal commands");
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

QString MacSettings::key(Switch which)
{
    return QStringLiteral("settings.") + QLatin1String(switches[size_t(which)].name);
}

QString MacSettings::title(Switch which)
{
    return QString::fromUtf8(switches[size_t(which)].title);
}

std::optional<MacSettings::Switch> MacSettings::fromName(QStringView name)
{
    for (const SwitchInfo& info : switches) {
        if (name == QLatin1String(info.name))
            return info.which;
    }
    return std::nullopt;
}

MacSettings::MacSettings(StoreSource store, LocalAuthentication authentication, AccessRequest access, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_authentication(std::move(authentication))
    , m_access(std::move(access))
{
    reload();
}

bool MacSettings::isOn(Switch which) const
{
    return m_on.contains(which);
}

void MacSettings::reload()
{
    const std::shared_ptr<SwitchStore> store = m_store();
    m_on.clear();
    for (const SwitchInfo& info : switches) {
        if (store->isOn(key(info.which)))
            m_on.insert(info.which);
    }
    m_services.clear();
    if (m_on.contains(Switch::appControl)) {
        for (AppleService service : AppleServices::macMedia())
            m_services.insert(service);
    }
    for (AppleService service : AppleServices::macSwitchCases()) {
        if (store->isOn(AppleServices::switchKey(service)))
            m_services.insert(service);
    }
    emit changed();
}

QCoro::Task<bool> MacSettings::set(Switch which, bool on, ActivityLog& log)
{
    co_return co_await set(which, on, log, m_authentication);
}

QCoro::Task<bool> MacSettings::set(Switch which, bool on, ActivityLog& log, LocalAuthentication confirm)
{
    if (const auto reason = confirmationReason(which, on)) {
        if (!co_await confirm.authenticate(*reason))
            co_return false;
    }
    co_return store(key(which), on, title(which), title(which) + (on ? QStringLiteral(": on") : QStringLiteral(": off")), log);
}

QCoro::Task<bool> MacSettings::setService(AppleService service, bool on, ActivityLog& log)
{
    if (AppleServices::macMedia().contains(service))
        co_return false;
    const QString title = AppleServices::title(service);
    if (on && asksForAccess(service) && !co_await m_access(service)) {
        log.add(ActivityLog::Kind::setting, title + QStringLiteral(": macOS access not given"));
        co_return false;
    }
    co_return store(AppleServices::switchKey(service), on, title,
        title + QStringLiteral(" for your AI agent: ") + (on ? QStringLiteral("on") : QStringLiteral("off")), log);
}

bool MacSettings::store(const QString& key, bool on, const QString& title, const QString& line, ActivityLog& log)
{
    try {
        m_store()->set(key, on);
    } catch (const std::exception& error) {
        reload();
        log.add(ActivityLog::Kind::setting,
            title + QStringLiteral(": could not be saved (") + QString::fromUtf8(error.what()) + QLatin1Char(')'));
        return false;
    }
    reload();
    log.add(ActivityLog::Kind::setting, line);
    return true;
}

} // namespace tandrel
