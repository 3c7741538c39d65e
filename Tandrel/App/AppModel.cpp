#include "Tandrel/App/AppModel.h"

#include "DeviceBridge/Calendar/CalendarExecutor.h"
#include "DeviceBridge/Cloud/BrandConfig.h"
#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Contacts/ContactsExecutor.h"
#include "DeviceBridge/Photos/PhotoExport.h"
#include "DeviceBridge/Photos/PhotosExecutor.h"
#include "DeviceBridge/Pipeline/DefaultsAlwaysAllowStore.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Reminders/RemindersExecutor.h"
#include "MacBridge/AppControl/AppControlExecutor.h"
#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "MacBridge/AppleTV/BonjourAppleTVNetwork.h"
#include "MacBridge/AppleTV/KeychainAppleTVPairingStore.h"
#include "MacBridge/Assembly/DeviceExecutors.h"
#include "MacBridge/Files/FolderGrants.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Keychain/KeychainExecutor.h"
#include "MacBridge/Keychain/LoginKeychain.h"
#include "MacBridge/Keychain/NoRedirectSender.h"
#include "MacBridge/Switches/KeychainSwitchStore.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/AppControl/AXBackend.h"
#include "MacKit/AppControl/SCKCapturer.h"
#include "MacKit/AppControl/UIControl.h"
#include "MacKit/Process/ProcessRunner.h"
#include "MacKit/Safari/OsascriptSafari.h"
#include "MacKit/Safari/SafariControl.h"
#include "MacKit/SafariAutoFill/AXSafariSheets.h"
#include "MacKit/Scripts/ScriptLibrary.h"
#include "Platform/DesktopUrlOpener.h"
#include "Platform/DesktopWorkspace.h"
#include "Platform/DurableFile.h"
#include "Platform/LocalServices.h"
#include "Platform/ObservableDefaults.h"
#include "Platform/SettingsDefaults.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/App/RunningJobs.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Bridge/Lifecycle.h"
#include "Tandrel/Connect/ConnectFlow.h"
#include "Tandrel/Home/HomeHelperSwitch.h"
#include "Tandrel/Settings/CaptureName.h"
#include "Tandrel/Settings/LoginItem.h"
#include "Tandrel/Texts/UserMessage.h"
#include "Tandrel/Updates/Updates.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include <cstdio>

namespace tandrel {

namespace {

// The switch guards itself across its waits; the model may be gone before the task starts.
QCoro::Task<void> passToHomeHelper(QPointer<AppModel> model, QUrl url)
{
    if (!model)
        co_return;
    QCoro::Task<void> handling = model->homeHelper().handleLink(url, model->bridge(), model->log());
    co_await std::move(handling);
}

// Photos, Contacts, Calendar and Reminders ask the platform through their executors; until the other
// services' executors ask it, access is what the platform gives here: granted.
QCoro::Task<bool> askPlatform(std::shared_ptr<PhotoLibrary> photos, AppleService service)
{
    if (service == AppleService::calendar) {
        CalendarExecutor calendar;
        QCoro::Task<bool> asking = calendar.requestAccess();
        co_return co_await std::move(asking);
    }
    if (service == AppleService::reminders) {
        RemindersExecutor reminders;
        QCoro::Task<bool> asking = reminders.requestAccess();
        co_return co_await std::move(asking);
    }
    if (service == AppleService::photos) {
        QCoro::Task<bool> asking = PhotosExecutor::requestAccess(std::move(photos));
        co_return co_await std::move(asking);
    }
    if (service == AppleService::contacts) {
        // A throw-away executor over this process's address book.
        const ContactsExecutor contacts;
        QCoro::Task<bool> asking = contacts.requestAccess();
        co_return co_await std::move(asking);
    }
    co_return true;
}

MacSettings::AccessRequest platformAccess(std::shared_ptr<PhotoLibrary> photos)
{
    return [photos](AppleService service) { return askPlatform(photos, service); };
}

// The hosts of the service's own addresses in the information list, which the agent must never
// read or act on in Safari; an address without a host names none.
QStringList ownServiceHosts(const AppInfo& info)
{
    QStringList hosts;
    for (const char* key : { "BridgeConnectorURL", "BridgeSupportURL" }) {
        const auto found = info.members().find(QString::fromLatin1(key));
        const QString* text = found == info.members().end() ? nullptr : found->second.string();
        const QUrl url(text ? *text : QString());
        if (url.isValid() && !url.host().isEmpty())
            hosts << url.host();
    }
    return hosts;
}

// The hosts of connect links: the connector's and the information list's second connector host.
QStringList connectHosts(const AppInfo& info)
{
    QStringList hosts;
    if (const std::optional<BrandConfig> config = BrandConfig::fromInfo(info.members()))
        hosts << config->connectorURL.host();
    const auto alternative = info.members().find(QStringLiteral("BridgeConnectorAltHost"));
    if (alternative != info.members().end() && alternative->second.string())
        hosts << *alternative->second.string();
    return hosts;
}

// The information list's "BreachCheckRangeURL" when it is an https address ending in "/range/";
// otherwise the public range API.
QString breachCheckRangeURL(const AppInfo& info)
{
    const QString fallback = QString::fromLatin1(KeychainAudit::defaultRangeURL);
    const auto found = info.members().find(QStringLiteral("BreachCheckRangeURL"));
    if (found == info.members().end())
        return fallback;
    const QString* text = found->second.string();
    const QUrl url(text ? *text : QString(), QUrl::StrictMode);
    if (!text || !url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()
        || !text->endsWith(QStringLiteral("/range/"))) {
        std::fprintf(stderr, "tandrel: \"BreachCheckRangeURL\" is not an https address ending in /range/, so the breach check uses %s\n",
            qUtf8Printable(fallback));
        return fallback;
    }
    return *text;
}

} // namespace

AppModel::Environment AppModel::ofThisProcess(AppInfo info, SystemEvents& events)
{
    Environment environment;
    environment.info = std::move(info);
    environment.supportFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Where iCloud Drive is looked for; left empty it would be looked for in the working folder.
    environment.home = QDir::homePath();
    environment.keychain = Keychain::platform();
    // Named outright: QSettings without an organisation name would use "Unknown Organization".
    environment.defaults = std::make_shared<SettingsDefaults>(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("Tandrel.conf")));
    environment.transport = std::make_shared<NetworkTransport>();
    environment.events = &events;
    return environment;
}

AppModel::AppModel(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_appName(m_environment.info.displayName())
{
    if (!m_environment.photos)
        m_environment.photos = PhotoLibrary::ofThisProcess();
    if (!m_environment.access)
        m_environment.access = platformAccess(m_environment.photos);
    if (!m_environment.actions)
        m_environment.actions = std::make_shared<MacActions>();
    m_defaults = std::make_shared<ObservableDefaults>(std::move(m_environment.defaults));
    m_environment.defaults = m_defaults;

    const QString identifier = m_environment.info.identifier();
    m_switches = std::make_shared<KeychainSwitchStore>(m_environment.keychain, identifier);
    ScriptSwitches::install(m_switches);
    m_settings = std::make_unique<MacSettings>(&ScriptSwitches::store, m_environment.authentication, m_environment.access);

    // Made durably, its parents too: a power cut soon after a first start must not take the ledger's
    // folder, and with it the answers already given.
    try {
        DurableFile::makeFolder(m_environment.supportFolder);
    } catch (const DurableFile::Error& error) {
        qWarning("Tandrel: %s", error.what());
    }
    PhotoExport::removeLeftovers();
    m_log = std::make_shared<ActivityLog>(m_environment.supportFolder);
    m_library = std::make_shared<ScriptLibrary>(m_environment.supportFolder);
    m_folders = std::make_shared<FolderGrants>(m_environment.defaults, &ScriptSwitches::store, m_environment.home);
    m_alwaysAllowed = std::make_shared<MacAlwaysAllowStore>(m_library, std::make_shared<DefaultsAlwaysAllowStore>(m_environment.defaults),
        &ScriptSwitches::store, m_environment.defaults);
    // The one simulated desktop: the workspace of the Mac actions is also its Accessibility and its
    // screen.
    auto desktop = std::dynamic_pointer_cast<DesktopWorkspace>(m_environment.actions->sharedWorkspace());
    if (!desktop)
        desktop = DesktopWorkspace::ofThisProcess();
    const auto accessibility = std::make_shared<AXBackend>(desktop, desktop);
    m_control = std::make_shared<UIControl>(accessibility, std::make_shared<SCKCapturer>(desktop),
        std::make_shared<UISnapshotStore>(AppControlExecutor::systemClock));
    m_safari = std::make_shared<SafariControl>(std::make_shared<OsascriptSafari>(m_environment.actions), ownServiceHosts(m_environment.info),
        SafariControl::systemClock, std::make_shared<AXSafariSheets>(desktop, desktop), SafariControl::Sleep {},
        std::make_shared<ScriptedOrigins>(QDir(m_environment.supportFolder).filePath(ScriptedOrigins::fileName)));
    m_appleTVPairings = std::make_shared<KeychainAppleTVPairingStore>(m_environment.keychain, identifier);
    m_running = std::make_shared<RunningJobs>();
    connect(m_running.get(), &RunningJobs::changed, this, &AppModel::runningChanged);

    if (m_environment.loginItems)
        m_loginItem = std::make_unique<LoginItem>(m_environment.loginItems, m_defaults, m_appName);
    if (m_environment.updater)
        m_updates = std::make_unique<Updates>(m_environment.updater);

    BridgeGlue::Parts parts;
    parts.config = BrandConfig::fromInfo(m_environment.info.members());
    parts.transport = m_environment.transport;
    parts.deviceTokens = std::make_shared<KeychainTokenStore>(KeychainTokenStore::deviceToken(m_environment.keychain, identifier));
    parts.sessionTokens = std::make_shared<KeychainTokenStore>(KeychainTokenStore::sessionToken(m_environment.keychain, identifier));
    parts.passkeys = m_environment.passkeys;
    parts.appName = m_appName;
    parts.appVersion = m_environment.info.version();
    parts.mayApprove = [settings = m_settings.get()] { return settings->canApprove(); };
    if (m_loginItem)
        parts.afterPairing.push_back([item = m_loginItem.get()] { item->offerOnce(); });
    parts.supportFolder = m_environment.supportFolder;
    parts.pingEvery = m_environment.pingEvery;
    parts.pongWithin = m_environment.pongWithin;
    m_bridge = std::make_unique<BridgeGlue>(std::move(parts), m_log);

    ConnectFlow::Parts connect;
    connect.account = m_bridge->account();
    connect.passkeys = m_bridge->passkeys();
    connect.hosts = connectHosts(m_environment.info);
    connect.appName = m_appName;
    connect.log = m_log;
    connect.bridge = m_bridge.get();
    connect.deviceName = [defaults = m_defaults] {
        return CaptureName::resolve(defaults->stringValue(CaptureName::key), QSysInfo::machineHostName());
    };
    m_connect = std::make_unique<ConnectFlow>(std::move(connect));

    if (!m_environment.opener)
        m_environment.opener = std::make_shared<DesktopUrlOpener>();
    m_homeHelper = std::make_unique<HomeHelperSwitch>(
        m_environment.opener, m_environment.defaults, m_environment.info.appleHomeGetURL());

    if (!m_environment.localServices)
        m_environment.localServices = LocalServices::platform();
    m_permissions = std::make_unique<MacPermissions>(MacPermissions::Parts {
        accessibility,
        m_environment.actions->sharedWorkspace(),
        m_environment.defaults,
        std::make_shared<BonjourAppleTVNetwork>(m_environment.localServices),
        m_environment.automationStatus,
        m_environment.permissionWait,
        m_appName,
    });
    m_permissions->refresh();
}

AppModel::~AppModel() = default;

Defaults& AppModel::defaults()
{
    return *m_defaults;
}

QVariantMap AppModel::runningLines() const
{
    QVariantMap lines;
    for (const auto& [id, line] : m_running->jobs())
        lines.insert(id, line);
    return lines;
}

AgentControlGate& AppModel::gate() const
{
    return m_environment.gate ? *m_environment.gate : AgentControlGate::shared();
}

void AppModel::start()
{
    if (m_lifecycle)
        return;
    MacExecutors::Parts mac { m_environment.actions, m_running, &gate(), m_environment.info.bundleIdentifier(), m_log };
    mac.control = m_control;
    mac.safari = m_safari;
    mac.alwaysAllowed = m_alwaysAllowed;
    ServiceExecutors::Parts services { m_running, m_environment.home, &ScriptSwitches::store, &gate(), m_environment.actions };
    services.files = FileAccess([grants = m_folders] { return grants->all(); }, m_environment.home);
    services.photos = m_environment.photos;
    services.localServices = m_environment.localServices;
    services.appleTVPairings = m_appleTVPairings;
    auto keychain = std::make_shared<KeychainExecutor>(keychainParts());
    m_bridge->attach(
        [&](ExecutorRegistry& registry, ApprovalPolicy& policy) {
            DeviceExecutors::install(registry, policy, mac, services, keychain);
        },
        m_alwaysAllowed);

    BridgeGlue* bridge = m_bridge.get();
    m_lifecycle = std::make_unique<Lifecycle>(
        Lifecycle::Link {
            [bridge] { return bridge->state() == BridgeGlue::State::online; },
            [bridge] { bridge->nudge(); },
            [bridge] { bridge->stopLink(); },
        },
        m_environment.events, m_environment.recheckEvery);
}

KeychainExecutor::Parts AppModel::keychainParts() const
{
    KeychainExecutor::Parts parts;
    parts.store = std::make_shared<LoginKeychain>(m_environment.keychain);
    parts.sender = std::make_shared<NoRedirectSender>();
    parts.authenticate = [authentication = m_environment.authentication](QString reason) {
        return authentication.authenticate(std::move(reason));
    };
    parts.log = m_log;
    parts.isOn = [] { return ScriptSwitches::store()->isOn(ScriptSwitches::Key::keychain); };
    parts.safari = m_safari;
    parts.exports = m_environment.exports;
    parts.bundleIdentifier = m_environment.info.identifier();
    parts.rangeURL = breachCheckRangeURL(m_environment.info);
    return parts;
}

void AppModel::openURL(const QUrl& url)
{
    if (m_connect->take(url))
        return;
    QMetaObject::invokeMethod(
        this, [this, url] { passToHomeHelper(this, url); }, Qt::QueuedConnection);
}

void AppModel::switchesChanged()
{
    if (!ScriptSwitches::store()->isOn(ScriptSwitches::Key::appControl))
        m_alwaysAllowed->removeAllApps();
    m_bridge->announce();
}

bool AppModel::isPaused() const
{
    return gate().isPaused();
}

void AppModel::setPaused(bool paused)
{
    try {
        m_switches->set(ScriptSwitches::Key::agentControlPaused, paused);
    } catch (...) {
        m_log->add(ActivityLog::Kind::setting,
            QStringLiteral("AI agent control pause could not be saved: ") + userMessage(std::current_exception(), m_appName));
        return;
    }
    if (paused) {
        stopEverything();
        m_log->add(ActivityLog::Kind::setting, QStringLiteral("AI agent control paused"));
    } else {
        m_log->add(ActivityLog::Kind::setting, QStringLiteral("AI agent control resumed"));
    }
    ++m_pauseRevision;
    emit pauseRevisionChanged();
}

void AppModel::stopEverything()
{
    m_environment.actions->runner().stopAll();
    gate().cancelWaiting();
    gate().cancelRunning();
    m_log->add(ActivityLog::Kind::action, QStringLiteral("Stopped everything"));
}

} // namespace tandrel
