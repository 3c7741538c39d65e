#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace tandrel {

// A flag that a task's owner raises to ask the task to stop, since coroutines here cannot be
// cancelled from outside. Copies share one flag. Callbacks run once, on the thread that cancels,
// outside any lock; one added after cancelling runs at once.
class CancellationToken {
public:
    using Callback = std::function<void()>;
    using CallbackId = quint64;

    CancellationToken();

    void cancel();
    bool isCancelled() const;

    CallbackId onCancel(Callback callback);
    void removeCallback(CallbackId id);

    bool operator==(const CancellationToken& other) const { return m_state == other.m_state; }

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tandrel
