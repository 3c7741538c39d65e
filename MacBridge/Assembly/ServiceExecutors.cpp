#include "MacBridge/Assembly/ServiceExecutors.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Calendar/CalendarExecutor.h"
#include "DeviceBridge/Contacts/ContactsExecutor.h"
#include "DeviceBridge/Drive/DriveExecutor.h"
#include "DeviceBridge/Photos/PhotoExport.h"
#include "DeviceBridge/Photos/PhotosExecutor.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Reminders/RemindersExecutor.h"
#include "DeviceBridge/Services/ServiceGate.h"
#include "DeviceBridge/Services/ServiceRules.h"
#include "MacBridge/AppleTV/AppleTVExecutor.h"
#include "MacBridge/AppleTV/BonjourAppleTVNetwork.h"
#include "MacBridge/AppleTV/KeychainAppleTVPairingStore.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Messages/MessagesExecutor.h"
#include "MacBridge/Messages/SQLiteCLIStore.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacBridge/Switches/SwitchStore.h"
#include "Platform/LocalServices.h"
#include "Platform/MemoryKeychain.h"

#include <QDir>
#include <QFileInfo>

namespace tandrel {

const QString ServiceExecutors::iCloudDrive = QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs");
const QString ServiceExecutors::chatDatabase = QStringLiteral("Library/Messages/chat.db");
const QString ServiceExecutors::appleTVClientName = QStringLiteral("Tandrel");

namespace {

// Reads the calendar store's access on a worker, so that the gate's check after it parses no file on
// the event loop: the store's file may be large, and another program may have replaced it.
QCoro::Task<void> readAccess(EventStore::Entity entity)
{
    QCoro::Task<int> reading
        = Async::onWorker([store = EventStore::ofThisProcess(), entity] { return store.authorizationStatus(entity); });
    co_await std::move(reading);
}

} // namespace

bool ServiceExecutors::isOn(AppleService service, const SwitchStore& switches)
{
    if (AppleServices::macMedia().contains(service))
        return switches.isOn(ScriptSwitches::Key::appControl);
    return switches.isOn(AppleServices::switchKey(service));
}

std::optional<QString> ServiceExecutors::iCloudDriveRoot(const QString& home)
{
    const QString path = QDir(home).filePath(iCloudDrive);
    const QFileInfo item(path);
    if (!item.exists() && !item.isSymLink())
        return std::nullopt;
    return path;
}

void ServiceExecutors::install(ExecutorRegistry& registry, ApprovalPolicy& policy, const Parts& parts)
{
    AgentControlGate& gate = parts.gate ? *parts.gate : AgentControlGate::shared();
    const auto switches = parts.switches ? parts.switches : Parts {}.switches;
    const auto add = [&](std::shared_ptr<JobExecutor> executor, AppleService service, ServiceGate::IsOn on,
                         ServiceGate::Refresh refresh = {}) {
        auto gated = std::make_shared<ServiceGate>(std::move(executor), service, std::move(on), std::move(refresh));
        ServiceRules::install(policy, gated->kinds());
        registry.registerExecutor(std::make_shared<Tracked>(std::move(gated), parts.tracker, gate));
    };

    const auto switchOf = [switches](AppleService service) -> ServiceGate::IsOn {
        return [switches, service] { return isOn(service, *switches()); };
    };
    // A service whose data the platform guards counts as on only while access is also granted.
    const auto switchAndAccess = [&switchOf](AppleService service, std::function<bool()> granted) -> ServiceGate::IsOn {
        return [on = switchOf(service), granted = std::move(granted)] { return on() && granted(); };
    };

    const QString home = parts.home;
    const auto driveRoot = [home] { return iCloudDriveRoot(home); };
    add(std::make_shared<DriveExecutor>(driveRoot), AppleService::drive, switchOf(AppleService::drive));
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind::driveList);
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind::driveRead);

    add(std::make_shared<RemindersExecutor>(), AppleService::reminders,
        switchAndAccess(AppleService::reminders, &RemindersExecutor::isAuthorized),
        [] { return readAccess(EventStore::Entity::reminders); });
    add(std::make_shared<CalendarExecutor>(), AppleService::calendar,
        switchAndAccess(AppleService::calendar, &CalendarExecutor::isAuthorized),
        [] { return readAccess(EventStore::Entity::events); });

    std::shared_ptr<ChatStore> chats = parts.chatStore;
    if (!chats)
        chats = std::make_shared<SQLiteCLIStore>(QDir(home).filePath(chatDatabase), parts.actions);
    const std::shared_ptr<PhotoLibrary> photos = parts.photos ? parts.photos : PhotoLibrary::ofThisProcess();
    const ServiceGate::IsOn photosOn = switchAndAccess(AppleService::photos, [photos] { return PhotosExecutor::isAuthorized(*photos); });
    add(std::make_shared<PhotosExecutor>(photos), AppleService::photos, photosOn);

    const AttachmentSources sources { driveRoot, parts.files, PhotoExport(photos, photosOn) };
    auto messages = std::make_shared<MessagesExecutor>(std::move(chats), parts.actions, sources, home, messagesPollInterval);
    // A Messages switch found off also ends every time-limited allowance, so none outlives it.
    add(std::move(messages), AppleService::messages, [on = switchOf(AppleService::messages), &policy] {
        const bool isOn = on();
        if (!isOn)
            policy.endAllowances();
        return isOn;
    });
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind::messagesChats);
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind::messagesRead);
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind::messagesAttachment);
    policy.setRule(ApprovalRule::serverFlag(), JobKind::messagesSend);

    add(std::make_shared<AirDropExecutor>(sources, parts.airdropShare), AppleService::airdrop, switchOf(AppleService::airdrop));
    auto contacts = parts.contacts ? std::make_shared<ContactsExecutor>(parts.contacts) : std::make_shared<ContactsExecutor>();
    add(contacts, AppleService::contacts, switchAndAccess(AppleService::contacts, [contacts = contacts.get()] { return contacts->isAuthorized(); }));

    auto appleTVs = std::make_shared<BonjourAppleTVNetwork>(parts.localServices ? parts.localServices : LocalServices::platform());
    std::shared_ptr<AppleTVPairingStore> pairings = parts.appleTVPairings;
    if (!pairings)
        pairings = std::make_shared<KeychainAppleTVPairingStore>(std::make_shared<MemoryKeychain>(), QString());
    add(std::make_shared<AppleTVExecutor>(std::move(appleTVs), std::move(pairings), appleTVClientName), AppleService::appletv,
        switchOf(AppleService::appletv));
}

} // namespace tandrel
