#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace tandrel {

// A keychain status other than success, raw; what it means is the caller's to say. The text names the
// status only, never a secret.
class KeychainError : public std::runtime_error {
public:
    explicit KeychainError(std::int32_t status);

    std::int32_t status() const { return m_status; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

private:
    std::int32_t m_status;
};

} // namespace tandrel
