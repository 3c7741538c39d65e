#pragma once

#include "DeviceBridge/Async/CancellationToken.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <mutex>
#include <optional>

namespace tandrel {

// The continuation of a wait that must resume exactly once: one coroutine waits, and whoever fills
// the slot first, with a value or with nothing, decides what it gets; later attempts are ignored
// and say so. Copies share one slot, so it can sit in a table and be resumed by whoever removes it.
// The waiter resumes from the event loop, never inside resume() or abandon().
template <typename T>
class OneShot {
public:
    OneShot() : m_state(std::make_shared<State>()) { }

    // False when the slot was already filled.
    bool resume(T value) { return fill(std::optional<T>(std::move(value))); }
    // Ends the wait without a value.
    bool abandon() { return fill(std::nullopt); }

    bool isFilled() const
    {
        std::lock_guard guard(m_state->lock);
        return m_state->outcome.has_value();
    }

    // Gives the value, or none when the wait was abandoned. Only one coroutine may wait.
    auto operator co_await() const noexcept
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const
            {
                std::lock_guard guard(state->lock);
                return state->outcome.has_value();
            }
            bool await_suspend(std::coroutine_handle<> handle)
            {
                std::lock_guard guard(state->lock);
                if (state->outcome)
                    return false;
                state->waiter = handle;
                return true;
            }
            std::optional<T> await_resume() { return *state->outcome; }
        };
        return Awaiter { m_state };
    }

    // As co_await, but abandoned when the token is cancelled or the time-out passes first.
    QCoro::Task<std::optional<T>> wait(CancellationToken token, std::optional<std::chrono::milliseconds> timeout = std::nullopt)
    {
        OneShot self = *this;
        const auto cancelId = token.onCancel([self]() mutable { self.abandon(); });
        QTimer timer;
        if (timeout) {
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, [self]() mutable { self.abandon(); });
            timer.start(*timeout);
        }
        std::optional<T> outcome = co_await self;
        token.removeCallback(cancelId);
        co_return outcome;
    }

private:
    struct State {
        std::mutex lock;
        std::optional<std::optional<T>> outcome;
        std::coroutine_handle<> waiter;
    };

    bool fill(std::optional<T> outcome)
    {
        std::coroutine_handle<> waiter;
        {
            std::lock_guard guard(m_state->lock);
            if (m_state->outcome)
                return false;
            m_state->outcome = std::move(outcome);
            waiter = std::exchange(m_state->waiter, nullptr);
        }
        if (waiter)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        return true;
    }

    std::shared_ptr<State> m_state;
};

} // namespace tandrel
