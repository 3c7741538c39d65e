#pragma once

#include "DeviceBridge/Services/AppleService.h"
#include "MacBridge/AirDrop/AirDropExecutor.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacKit/Files/FileAccess.h"
#include "Platform/PhotoLibrary.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

class AgentControlGate;
class AppleTVPairingStore;
class ApprovalPolicy;
class LocalServices;
class ExecutorRegistry;
class ChatStore;
class ContactStore;
class JobTracker;
class MacActions;

// Builds the Apple-service executors of the Mac at start-up, each behind the service gate of its
// service and in Tracked, registers them and sets their approval rules.
class ServiceExecutors {
public:
    // The person's iCloud Drive folder, under the home folder.
    static const QString iCloudDrive;

    struct Parts {
        std::shared_ptr<JobTracker> tracker;
        QString home;
        // The switch store, asked on every test of a service's switch; the shared one by default.
        std::function<std::shared_ptr<SwitchStore>()> switches = ScriptSwitches::store;
        // The process's gate when none is given.
        AgentControlGate* gate = nullptr;
        // The runner the person's stop command ends, and where the outside programs are.
        std::shared_ptr<const MacActions> actions;
        // The Messages history; the database under the home folder, through the SQLite shell, by default.
        std::shared_ptr<ChatStore> chatStore;
        // The folders the person shared; none while there are none.
        std::optional<FileAccess> files;
        // Opens the AirDrop window for a file; the platform's AirDrop by default.
        AirDropExecutor::Share airdropShare;
        // The photo library; this process's by default.
        std::shared_ptr<PhotoLibrary> photos;
        // The address book; this process's by default.
        std::shared_ptr<ContactStore> contacts;
        // Where Apple TVs are found on the network; the platform's by default.
        std::shared_ptr<LocalServices> localServices;
        // Where the Apple TV pairings are kept; in a keychain in memory when none is given.
        std::shared_ptr<AppleTVPairingStore> appleTVPairings;
    };

    // The name this Mac gives itself towards an Apple TV.
    static const QString appleTVClientName;

    // The Messages history under the home folder.
    static const QString chatDatabase;
    // Seconds between re-reads while a Messages read waits for new messages.
    static constexpr double messagesPollInterval = 2.0;

    static void install(ExecutorRegistry& registry, ApprovalPolicy& policy, const Parts& parts);

    // Whether the service's switch is on; the media services follow the app-control switch. Services
    // whose data the platform guards also need its access, which install adds to their gates.
    static bool isOn(AppleService service, const SwitchStore& switches);
    // The iCloud Drive folder when something is there, tested on every call.
    static std::optional<QString> iCloudDriveRoot(const QString& home);
};

} // namespace tandrel
