#include "Tandrel/Settings/MacSettings.h"

#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacBridge/Switches/SwitchStore.h"
#include "Tandrel/Activity/ActivityLog.h"

#include <QPointer>

#include <array>

namespace tandrel {

namespace {

struct SwitchInfo {
    MacSettings::Switch which;
    const char* name;
    const QString* key;
    const char* title;
};

using Key = ScriptSwitches::Key;
const std::array<SwitchInfo, 5> switches { {
    { MacSettings::Switch::canApprove, "canApprove", &Key::canApprove, "Can approve actions" },
    { MacSettings::Switch::agentScripts, "agentScripts", &Key::agentScripts, "Scripts written by your AI agent" },
    { MacSettings::Switch::appControl, "appControl", &Key::appControl, "Let your AI agent use apps" },
    { MacSettings::Switch::keychain, "keychain", &Key::keychain, "Keychain (passwords)" },
    { MacSettings::Switch::terminal, "terminal", &Key::terminal, "Let my AI agent run Terminal commands" },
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

// The answer of a change whose settings were gone when it could go on: nothing is stored or logged.
SwitchChange abandoned(const QString& title)
{
    return SwitchChange::refused(SwitchChange::Case::abandoned, title + QStringLiteral(": not saved, the settings were closed"));
}

} // namespace

QString MacSettings::key(Switch which)
{
    return *switches[size_t(which)].key;
}

QString MacSettings::title(Switch which)
{
    return QString::fromUtf8(switches[size_t(which)].title);
}

QString MacSettings::name(Switch which)
{
    return QString::fromLatin1(switches[size_t(which)].name);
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

QCoro::Task<SwitchChange> MacSettings::set(Switch which, bool on, ActivityLog& log)
{
    co_return co_await set(which, on, log, m_authentication);
}

QCoro::Task<SwitchChange> MacSettings::set(Switch which, bool on, ActivityLog& log, LocalAuthentication confirm)
{
    const QString title = MacSettings::title(which);
    const QPointer<MacSettings> self(this);
    if (const auto reason = confirmationReason(which, on)) {
        // Nothing is asked and nothing logged; the reason is for the switch's row.
        if (!confirm.canEvaluate())
            co_return SwitchChange::refused(SwitchChange::Case::cannotConfirm, cannotConfirmText);
        const bool confirmed = co_await confirm.authenticate(*reason);
        if (!self)
            co_return abandoned(title);
        if (!confirmed)
            co_return SwitchChange::refused(SwitchChange::Case::notConfirmed, title + QStringLiteral(": not confirmed"));
    }
    co_return store(key(which), on, title, title + (on ? QStringLiteral(": on") : QStringLiteral(": off")), log);
}

QCoro::Task<SwitchChange> MacSettings::setService(AppleService service, bool on, ActivityLog& log)
{
    const QString title = AppleServices::title(service);
    if (AppleServices::macMedia().contains(service)) {
        co_return SwitchChange::refused(SwitchChange::Case::noSwitchOfItsOwn,
            title + QStringLiteral(" follows “") + MacSettings::title(Switch::appControl) + QStringLiteral("”"));
    }
    if (on && asksForAccess(service)) {
        const QPointer<MacSettings> self(this);
        // The frame keeps its own copy: the request may be a coroutine that reads its captures
        // after these settings are gone.
        const AccessRequest access = m_access;
        const bool given = co_await access(service);
        if (!self)
            co_return abandoned(title);
        if (!given) {
            const QString line = title + QStringLiteral(": macOS access not given");
            log.add(ActivityLog::Kind::setting, line);
            co_return SwitchChange::refused(SwitchChange::Case::accessNotGiven, line);
        }
    }
    co_return store(AppleServices::switchKey(service), on, title,
        title + QStringLiteral(" for your AI agent: ") + (on ? QStringLiteral("on") : QStringLiteral("off")), log);
}

SwitchChange MacSettings::store(const QString& key, bool on, const QString& title, const QString& line, ActivityLog& log)
{
    try {
        m_store()->set(key, on);
    } catch (const std::exception& error) {
        reload();
        const QString failure = title + QStringLiteral(": could not be saved (") + QString::fromUtf8(error.what()) + QLatin1Char(')');
        log.add(ActivityLog::Kind::setting, failure);
        return SwitchChange::refused(SwitchChange::Case::notSaved, failure);
    }
    reload();
    log.add(ActivityLog::Kind::setting, line);
    return SwitchChange::stored();
}

} // namespace tandrel
