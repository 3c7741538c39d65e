#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/Framework/MacDescribing.h"
#include "MacBridge/System/PowerAction.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

class ActionLogger;
class SystemBackend;

// The jobs about this Mac itself: its status, four settings, sleep and lock, opening and quitting
// apps. Every argument is checked before the Mac is touched; the Mac is read and changed only
// through the backend, and each action leaves one line in the activity log.
class SystemExecutor : public JobExecutor, public MacDescribing {
public:
    struct QuitResult {
        bool quit = false;
        std::optional<QString> note;

        bool operator==(const QuitResult&) const = default;
        static QuitResult fromJSON(const JSONValue& value);
        JSONValue toJSON() const;
    };

    // A settings job's change: the setting's name and its value (`level` for the volume,
    // `on` for the three switches).
    struct Change {
        QString setting;
        int level = 0;
        bool on = false;

        bool operator==(const Change&) const = default;
    };

    // Turning Wi-Fi off, sleeping and locking answer the job first and act this much later, so the
    // answer reaches the service before the link or the screen goes.
    static constexpr std::chrono::milliseconds actingDelay { 1500 };

    // Without a log the actions are not recorded.
    SystemExecutor(std::shared_ptr<SystemBackend> system, std::optional<QString> ownBundleId,
        std::shared_ptr<ActionLogger> log, std::chrono::milliseconds delay = actingDelay);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) override;

    // The argument readers; each refusal is an ExecutorError (failed).
    static Change setArguments(const Job& job);
    static PowerAction powerAction(const Job& job);
    static QString appArgument(const Job& job);
    // The person's words asking to see the app, on one line and cut to 120 characters; none when
    // "front" is not true.
    static std::optional<QString> frontRequest(const Job& job);

private:
    // For the wording: none, or "sleep", where the arguments do not read.
    static std::optional<Change> readableChange(const Job& job);
    static PowerAction powerOrSleep(const Job& job);

    QCoro::Task<JSONValue> perform(const Job& job);
    QCoro::Task<JSONValue> change(const Job& job);
    QCoro::Task<JSONValue> powerOff(const Job& job);
    QCoro::Task<JSONValue> open(const Job& job);
    QCoro::Task<JSONValue> quit(const Job& job);
    // Starts the call after the delay without waiting for it; a failure is logged as `failure` and
    // the error's text.
    void later(std::function<QCoro::Task<void>(SystemBackend&)> call, QString failure) const;

    std::shared_ptr<SystemBackend> m_system;
    std::optional<QString> m_ownBundleId;
    std::shared_ptr<ActionLogger> m_log;
    std::chrono::milliseconds m_delay;
};

} // namespace tandrel
