#pragma once

#include "Platform/MemoryKeychain.h"

#include <chrono>
#include <thread>

namespace tandrel {

// A keychain in memory whose reads take a while, as a keyring waiting on its daemon does: two
// callers that each read, change and save then overlap.
class SlowKeychain : public MemoryKeychain {
public:
    explicit SlowKeychain(std::chrono::milliseconds delay) : m_delay(delay) { }

    KeychainRead read(const KeychainItem& item) const override
    {
        std::this_thread::sleep_for(m_delay);
        return MemoryKeychain::read(item);
    }

private:
    std::chrono::milliseconds m_delay;
};

} // namespace tandrel
