#pragma once

#include "DeviceBridge/Async/CancellationToken.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "MacBridge/Switches/SwitchStore.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tandrel {

// The Mac-wide gate for agent actions: nothing while control is paused, at most `limit` admitted
// actions in any window of `window` (every gated kind counts), one action at a time, and a wait for
// one's turn that ends after `waitLimit`. Refusals are ExecutorErrors for the AI agent.
class AgentControlGate {
public:
    using Clock = std::function<double()>; // milliseconds
    using SwitchesFunction = std::function<std::shared_ptr<SwitchStore>()>;
    using Action = std::function<QCoro::Task<JSONValue>()>;

    // Admitted actions an hour on this Mac unless a gate is given another limit; the windows quote it.
    static constexpr int hourlyLimit = 60;

    struct Options {
        // The switch store of the pause flag, asked on every use.
        SwitchesFunction switches;
        Clock clock;
        int limit = hourlyLimit;
        std::chrono::milliseconds window = std::chrono::minutes(60);
        std::chrono::milliseconds waitLimit = std::chrono::seconds(120);
    };

    // The gate of the process, over ScriptSwitches' store and the system clock.
    static AgentControlGate& shared();

    explicit AgentControlGate(Options options);
    AgentControlGate(const AgentControlGate&) = delete;
    AgentControlGate& operator=(const AgentControlGate&) = delete;

    bool isPaused() const;
    // The pause and the limit, without admitting anything: what a job's check before approval asks.
    void check() const;
    // Waits for its turn, admits and runs the action, and hands the turn on when it ends.
    QCoro::Task<JSONValue> run(Action action);
    // Ends the wait of every action still waiting for its turn with a refusal; admitted ones go on.
    void cancelWaiting();

    // The token of the person's stop, which an action that runs for a while takes when it starts
    // and looks at between its steps.
    CancellationToken stopToken() const;
    // The person's stop or a stored pause: cancels the token running actions took and hands out a
    // fresh one to those that start later.
    void cancelRunning();

private:
    struct Waiter;
    class Turn;
    class Wait;

    // The pause is read before the lock is taken: the switch store may wait on the keyring.
    void checkLocked(double now, bool paused) const;
    void admitLocked(double now, bool paused);
    void release();
    void finish(const std::shared_ptr<Waiter>& waiter);

    Options m_options;
    QObject m_context; // waits resume on the gate's own thread
    mutable std::mutex m_lock;
    mutable std::deque<double> m_admitted;
    std::deque<std::shared_ptr<Waiter>> m_waiting;
    bool m_busy = false;
    CancellationToken m_stop;
};

} // namespace tandrel
