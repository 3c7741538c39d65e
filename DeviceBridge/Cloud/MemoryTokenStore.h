#pragma once

#include "DeviceBridge/Cloud/TokenStore.h"

#include <mutex>

namespace tandrel {

// A token kept in memory, for callers that must not touch the keychain. Never fails.
class MemoryTokenStore : public TokenStore {
public:
    explicit MemoryTokenStore(std::optional<QString> token = std::nullopt) : m_token(std::move(token)) { }

    std::optional<QString> load() override;
    void save(const QString& token) override;
    void remove() override;

private:
    std::mutex m_mutex;
    std::optional<QString> m_token;
};

} // namespace tandrel
