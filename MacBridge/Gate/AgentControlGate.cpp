#include "MacBridge/Gate/AgentControlGate.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Switches/ScriptSwitches.h"

#include <QDateTime>
#include <QMetaObject>
#include <QTimer>

#include <coroutine>
#include <optional>

namespace tandrel {

namespace {

ExecutorError pausedError()
{
    return ExecutorError(QStringLiteral("AI agent control is paused on this Mac. Ask again after the person "
                                        "resumes it in Tandrel."),
        ErrorCode::blocked);
}

ExecutorError limitError(int limit)
{
    return ExecutorError(QStringLiteral("This Mac has reached its limit of %1 AI agent actions an hour. Wait a "
                                        "while, then ask again.")
                             .arg(limit),
        ErrorCode::blocked);
}

ExecutorError timeoutError()
{
    return ExecutorError(QStringLiteral("Another AI agent action kept this Mac busy for too long, so this one "
                                        "did not run. Ask again in a moment."),
        ErrorCode::timeout);
}

ExecutorError cancelledError()
{
    return ExecutorError(QStringLiteral("The person stopped the AI agent's actions on this Mac, so this one did "
                                        "not run. Ask again if it is still needed."),
        ErrorCode::cancelled);
}

} // namespace

// One action waiting for its turn. Whoever takes it off the waiting list (the action before it,
// its time limit or cancelWaiting) sets its outcome and resumes it, exactly once.
struct AgentControlGate::Waiter {
    std::coroutine_handle<> handle;
    std::optional<ExecutorError> refusal;
};

class AgentControlGate::Wait {
public:
    explicit Wait(std::shared_ptr<Waiter> waiter) : m_waiter(std::move(waiter)) { }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_waiter->handle = handle; }
    void await_resume() const { }

private:
    std::shared_ptr<Waiter> m_waiter;
};

// Holding the turn; it passes to the next waiter, or lapses, when the action ends in any way.
class AgentControlGate::Turn {
public:
    explicit Turn(AgentControlGate& gate) : m_gate(gate) { }
    ~Turn() { m_gate.release(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    AgentControlGate& m_gate;
};

AgentControlGate& AgentControlGate::shared()
{
    static AgentControlGate gate({ [] { return ScriptSwitches::store(); },
        [] { return double(QDateTime::currentMSecsSinceEpoch()); } });
    return gate;
}

AgentControlGate::AgentControlGate(Options options)
    : m_options(std::move(options))
{
}

bool AgentControlGate::isPaused() const
{
    const auto switches = m_options.switches();
    return switches && switches->isOn(ScriptSwitches::Key::agentControlPaused);
}

void AgentControlGate::check() const
{
    const double now = m_options.clock();
    const bool paused = isPaused();
    std::lock_guard lock(m_lock);
    checkLocked(now, paused);
}

void AgentControlGate::checkLocked(double now, bool paused) const
{
    if (paused)
        throw pausedError();
    const double windowStart = now - double(m_options.window.count());
    while (!m_admitted.empty() && m_admitted.front() <= windowStart)
        m_admitted.pop_front();
    if (qsizetype(m_admitted.size()) >= m_options.limit)
        throw limitError(m_options.limit);
}

void AgentControlGate::admitLocked(double now, bool paused)
{
    checkLocked(now, paused);
    m_admitted.push_back(now);
}

QCoro::Task<JSONValue> AgentControlGate::run(Action action)
{
    std::shared_ptr<Waiter> waiter;
    {
        const bool paused = isPaused();
        std::lock_guard lock(m_lock);
        checkLocked(m_options.clock(), paused);
        if (m_busy) {
            waiter = std::make_shared<Waiter>();
            m_waiting.push_back(waiter);
        } else {
            m_busy = true;
        }
    }
    if (waiter) {
        QTimer::singleShot(m_options.waitLimit, &m_context, [this, waiter] {
            {
                std::lock_guard lock(m_lock);
                const auto it = std::find(m_waiting.begin(), m_waiting.end(), waiter);
                if (it == m_waiting.end())
                    return;
                m_waiting.erase(it);
                waiter->refusal = timeoutError();
            }
            finish(waiter);
        });
        co_await Wait(waiter);
        if (waiter->refusal)
            throw *waiter->refusal;
    }
    // From here this action holds the turn, handed over by the one before it.
    const Turn turn(*this);
    {
        const bool paused = isPaused();
        std::lock_guard lock(m_lock);
        admitLocked(m_options.clock(), paused);
    }
    co_return co_await action();
}

void AgentControlGate::release()
{
    std::shared_ptr<Waiter> next;
    {
        std::lock_guard lock(m_lock);
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        next = m_waiting.front();
        m_waiting.pop_front();
    }
    finish(next);
}

void AgentControlGate::cancelWaiting()
{
    std::deque<std::shared_ptr<Waiter>> cancelled;
    {
        std::lock_guard lock(m_lock);
        cancelled.swap(m_waiting);
    }
    for (const auto& waiter : cancelled) {
        waiter->refusal = cancelledError();
        finish(waiter);
    }
}

CancellationToken AgentControlGate::stopToken() const
{
    std::lock_guard lock(m_lock);
    return m_stop;
}

void AgentControlGate::cancelRunning()
{
    CancellationToken stopped;
    {
        std::lock_guard lock(m_lock);
        stopped = std::exchange(m_stop, CancellationToken());
    }
    // Outside the lock: the token's callbacks may come back to the gate.
    stopped.cancel();
}

// Resumed from the event loop, never from inside the caller: cancelWaiting may come from any
// thread, and a handed-over turn must not run the next action inside the previous one's frame.
void AgentControlGate::finish(const std::shared_ptr<Waiter>& waiter)
{
    QMetaObject::invokeMethod(&m_context, [waiter] { waiter->handle.resume(); }, Qt::QueuedConnection);
}

} // namespace tandrel
