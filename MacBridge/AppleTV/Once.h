#pragma once

#include <mutex>

namespace tandrel {

// Lets only the first of several callbacks go on, from any thread.
class Once {
public:
    // True for the first call only.
    bool first()
    {
        std::lock_guard guard(m_lock);
        const bool wasFirst = !m_done;
        m_done = true;
        return wasFirst;
    }

private:
    std::mutex m_lock;
    bool m_done = false;
};

} // namespace tandrel
