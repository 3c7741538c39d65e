#pragma once

#include <mutex>
#include <utility>

namespace tandrel {

// A value that several threads read and replace, only ever under its lock.
template <typename T>
class LockedBox {
public:
    explicit LockedBox(T value = T()) : m_value(std::move(value)) { }

    T get() const
    {
        std::lock_guard guard(m_lock);
        return m_value;
    }
    void set(T value)
    {
        std::lock_guard guard(m_lock);
        m_value = std::move(value);
    }
    // Runs change on the value under the lock and gives what it returns.
    template <typename Change>
    auto with(Change change)
    {
        std::lock_guard guard(m_lock);
        return change(m_value);
    }

private:
    mutable std::mutex m_lock;
    T m_value;
};

} // namespace tandrel
