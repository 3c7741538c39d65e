#pragma once

#include "DeviceBridge/Model/AppInfo.h"
#include "MacBridge/Keychain/KeychainExecutor.h"
#include "Platform/Defaults.h"
#include "Platform/Keychain.h"
#include "Platform/LocalAuthentication.h"
#include "Platform/LoginItemService.h"
#include "Platform/PasskeyCeremony.h"
#include "Platform/PhotoLibrary.h"
#include "Platform/UrlOpener.h"
#include "Tandrel/Permissions/MacPermissions.h"
#include "Tandrel/Settings/MacSettings.h"

#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace tandrel {

class ActivityLog;
class AgentControlGate;
class AppleTVPairingStore;
class AlwaysAllowStore;
class BridgeGlue;
class ConnectFlow;
class FolderGrants;
class HomeHelperSwitch;
class HTTPTransport;
class Lifecycle;
class LocalServices;
class LoginItem;
class MacActions;
class MacAlwaysAllowStore;
class ObservableDefaults;
class RunningJobs;
class ScriptLibrary;
class SwitchStore;
class SystemEvents;
class SafariControl;
class UIControl;
class UpdaterController;
class Updates;

// The one application model: builds every service of the app in order and owns them. It wires; the
// parts do the work.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pauseRevision READ pauseRevision NOTIFY pauseRevisionChanged)
    // Job id to the one-line description of every agent action running now.
    Q_PROPERTY(QVariantMap running READ runningLines NOTIFY runningChanged)
public:
    // What the model is built on: the platform's stores and the machine's events, so tests can hand in
    // their own.
    struct Environment {
        QString supportFolder;
        QString home;
        // Read once by the program; every part takes its keys from here.
        AppInfo info;
        std::shared_ptr<Keychain> keychain;
        std::shared_ptr<Defaults> defaults;
        std::shared_ptr<HTTPTransport> transport;
        SystemEvents* events = nullptr; // not owned
        // The platform's passkey sheet; none means this machine has none.
        std::shared_ptr<PasskeyCeremony> passkeys;
        // The person's confirmation; by default nobody can give it here.
        LocalAuthentication authentication;
        // Access to a service's data; by default the platform's answer (the photo library's for Photos).
        MacSettings::AccessRequest access;
        // The photo library; by default this process's.
        std::shared_ptr<PhotoLibrary> photos;
        // The outside programs and their runner; by default from the environment.
        std::shared_ptr<MacActions> actions;
        // By default the process's gate.
        AgentControlGate* gate = nullptr;
        // Links to other programs; by default through the desktop's entries.
        std::shared_ptr<UrlOpener> opener;
        // Services on the local network (the Apple TVs); by default the platform's.
        std::shared_ptr<LocalServices> localServices;
        // Opening at login, offered once by the first pairing; none builds no login item (the
        // device program).
        std::shared_ptr<LoginItemService> loginItems;
        // The self-updater; none builds no updates (both programs here).
        std::shared_ptr<UpdaterController> updater;
        // The Automation answers for the permission rows; by default the platform's.
        MacPermissions::Status automationStatus;
        // The permissions' waits: the one after launching a media app and the rows' refresh; by
        // default the event loop's.
        MacPermissions::Sleep permissionWait;
        // How the person picks a Passwords export; none (the device program) refuses such checks.
        std::shared_ptr<PasswordExportPicking> exports;
        std::chrono::milliseconds recheckEvery { 30'000 };
        std::chrono::milliseconds pingEvery { 25'000 };
        std::chrono::milliseconds pongWithin { 10'000 };
    };

    // What both programs build on: this user's support folder, defaults and keychain, the network
    // and the machine's events.
    static Environment ofThisProcess(AppInfo info, SystemEvents& events);

    explicit AppModel(Environment environment, QObject* parent = nullptr);
    ~AppModel() override;

    // Attaches the bridge (which builds the executors and the job runner and connects when this Mac
    // is paired) and starts watching the machine.
    void start();

    const QString& appName() const { return m_appName; }
    const AppInfo& info() const { return m_environment.info; }
    // The environment's defaults behind the one writer that says each key it writes: every part and
    // every window goes through it.
    Defaults& defaults();
    ObservableDefaults& observableDefaults() { return *m_defaults; }
    MacSettings& settings() { return *m_settings; }
    ActivityLog& log() { return *m_log; }
    ScriptLibrary& library() { return *m_library; }
    // The shared folders, which the file executors read.
    FolderGrants& folders() { return *m_folders; }
    const QString& home() const { return m_environment.home; }
    MacActions& actions() { return *m_environment.actions; }
    UrlOpener& urlOpener() { return *m_environment.opener; }
    BridgeGlue& bridge() { return *m_bridge; }
    ConnectFlow& connectFlow() { return *m_connect; }
    RunningJobs& running() { return *m_running; }
    MacAlwaysAllowStore& alwaysAllowed() { return *m_alwaysAllowed; }
    HomeHelperSwitch& homeHelper() { return *m_homeHelper; }
    UIControl& ui() { return *m_control; }
    // Null without a login item or an updater.
    LoginItem* loginItem() const { return m_loginItem.get(); }
    Updates* updates() const { return m_updates.get(); }
    MacPermissions& permissions() { return *m_permissions; }
    // The Apple TV pairings, shared with the Apple TV executor so that their changes take turns.
    const std::shared_ptr<AppleTVPairingStore>& appleTVPairings() const { return m_appleTVPairings; }
    int pauseRevision() const { return m_pauseRevision; }
    // Whether the person paused agent control on this Mac, as the gate reads it.
    bool isPaused() const;
    QVariantMap runningLines() const;

    // After a switch changed: with app control off the app and site decisions go; then the bridge
    // announces the capabilities anew when they differ.
    void switchesChanged();
    // Keeps the pause flag; pausing also stops everything. A flag that cannot be stored changes
    // nothing else.
    void setPaused(bool paused);
    // Ends every running outside program, releases every action waiting at the gate.
    void stopEverything();
    // A link the app was asked to open: the connect flow takes its connect links, and every other
    // goes to the Apple Home switch, in a task of its own on the main thread.
    void openURL(const QUrl& url);

signals:
    void pauseRevisionChanged();
    void runningChanged();

private:
    AgentControlGate& gate() const;
    KeychainExecutor::Parts keychainParts() const;

    Environment m_environment;
    std::shared_ptr<ObservableDefaults> m_defaults;
    QString m_appName;
    std::shared_ptr<SwitchStore> m_switches;
    std::unique_ptr<MacSettings> m_settings;
    std::shared_ptr<ActivityLog> m_log;
    std::shared_ptr<ScriptLibrary> m_library;
    std::shared_ptr<FolderGrants> m_folders;
    std::shared_ptr<MacAlwaysAllowStore> m_alwaysAllowed;
    std::shared_ptr<UIControl> m_control;
    std::shared_ptr<SafariControl> m_safari;
    std::shared_ptr<RunningJobs> m_running;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<Updates> m_updates;
    std::unique_ptr<BridgeGlue> m_bridge;
    std::unique_ptr<ConnectFlow> m_connect;
    std::unique_ptr<HomeHelperSwitch> m_homeHelper;
    std::unique_ptr<MacPermissions> m_permissions;
    std::shared_ptr<AppleTVPairingStore> m_appleTVPairings;
    std::unique_ptr<Lifecycle> m_lifecycle;
    int m_pauseRevision = 0;
};

} // namespace tandrel
