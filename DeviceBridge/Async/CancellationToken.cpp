/*
 * Keeps the flag and the callbacks under one mutex, so a callback added while another thread
 * cancels is either taken by cancel() or run by onCancel().
 */
#include "DeviceBridge/Async/CancellationToken.h"

#include <map>
#include <mutex>
#include <vector>

namespace tandrel {

struct CancellationToken::State {
    std::mutex lock;
    bool cancelled = false;
    // Starts at 1, so the 0 that onCancel returns for a callback already run matches no entry in
    // removeCallback.
    CallbackId nextId = 1;
    std::map<CallbackId, Callback> callbacks;
};

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

void CancellationToken::cancel()
{
    std::map<CallbackId, Callback> callbacks;
    {
        std::lock_guard guard(m_state->lock);
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        // Taken out under the lock and run after it, so a callback can use the token without
        // deadlock.
        callbacks.swap(m_state->callbacks);
    }
    for (auto& [id, callback] : callbacks)
        callback();
}

bool CancellationToken::isCancelled() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->cancelled;
}

CancellationToken::CallbackId CancellationToken::onCancel(Callback callback)
{
    {
        std::lock_guard guard(m_state->lock);
        if (!m_state->cancelled) {
            const CallbackId id = m_state->nextId++;
            m_state->callbacks.emplace(id, std::move(callback));
            return id;
        }
    }
    callback();
    return 0;
}

void CancellationToken::removeCallback(CallbackId id)
{
    std::lock_guard guard(m_state->lock);
    m_state->callbacks.erase(id);
}

} // namespace tandrel
