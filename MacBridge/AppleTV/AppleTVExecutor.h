#pragma once

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/AppleTV/AppleTVNetwork.h"
#include "MacBridge/AppleTV/AppleTVPairingStore.h"
#include "MacBridge/AppleTV/PendingPairings.h"
#include "MacKit/Companion/AppleTVRemote.h"

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tandrel {

// The six Apple TV kinds: finds and pairs Apple TVs and drives a paired one's remote. Every job
// opens its own connection and closes it before it answers; only pending pairings and the saved
// ones outlive a job. Every failure carries the code "failed".
class AppleTVExecutor : public JobExecutor {
public:
    struct Options {
        double discoverySeconds = 3;
        double frameTimeout = 10; // seconds per frame on a connection
        std::chrono::milliseconds wakeWait { 1500 }; // after waking a sleeping Apple TV
        std::chrono::milliseconds keyGap { 250 }; // between presses
        // Every wait of a job: the gaps above and a held button's second.
        AppleTVRemote::Sleep sleep = AppleTVRemote::sleepOnEventLoop;
        PendingPairings::Clock clock; // milliseconds; the system clock when empty
    };

    // The device a job works on, and its saved pairing when this Mac has one.
    struct Choice {
        AppleTVDevice device;
        std::optional<SavedAppleTV> saved;
    };

    AppleTVExecutor(std::shared_ptr<AppleTVNetwork> network, std::shared_ptr<AppleTVPairingStore> store,
        QString clientName);
    AppleTVExecutor(std::shared_ptr<AppleTVNetwork> network, std::shared_ptr<AppleTVPairingStore> store,
        QString clientName, Options options);

    // The 19 button names and their six aliases, all lower case, in character order.
    static const std::map<QString, AppleTVRemote::Button>& keys();

    // The saved pairings first when the device must be paired, else (or when none fits) a browse.
    QCoro::Task<Choice> chooseDevice(Args args, bool mustBePaired);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;

    PendingPairings& pending() { return *m_pending; }

private:
    using Command = std::function<QCoro::Task<JSONValue>(AppleTVRemote& remote, const AppleTVDevice& device)>;

    QCoro::Task<JSONValue> dispatch(const Job& job);
    QCoro::Task<JSONValue> list();
    QCoro::Task<JSONValue> pair(Args args);
    QCoro::Task<JSONValue> startPairing(Args args);
    QCoro::Task<JSONValue> finishPairing(Args args, QString code);
    QCoro::Task<JSONValue> status(Args args);
    QCoro::Task<JSONValue> apps(Args args);
    QCoro::Task<JSONValue> open(Args args);
    QCoro::Task<JSONValue> pressKeys(Args args);
    // Chooses a paired device, opens its remote, runs the command and closes the remote.
    QCoro::Task<JSONValue> withRemote(Args args, Command command);
    QCoro::Task<std::shared_ptr<CompanionConnection>> connectTo(AppleTVDevice device);
    QCoro::Task<bool> wakeIfAsleep(AppleTVRemote& remote);

    std::shared_ptr<AppleTVNetwork> m_network;
    std::shared_ptr<AppleTVPairingStore> m_store;
    QString m_clientName;
    Options m_options;
    std::shared_ptr<PendingPairings> m_pending;
};

} // namespace tandrel
