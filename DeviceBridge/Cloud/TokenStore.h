#pragma once

#include <QString>

#include <optional>

namespace tandrel {

// Where one token is kept: the device token or the session token. Every operation may throw the
// store's own error. `remove` of a token that is not there succeeds.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    virtual std::optional<QString> load() = 0;
    virtual void save(const QString& token) = 0;
    virtual void remove() = 0;
};

} // namespace tandrel
