#pragma once

#include <QString>

#include <stdexcept>

namespace tandrel {

// The one-sentence error of the Mac facilities: every refusal and failure of app control, Safari
// control, shared folders and the keychain store. Its description is exactly the message.
class ActionError : public std::runtime_error {
public:
    explicit ActionError(const QString& message);

    const QString& message() const { return m_message; }
    bool operator==(const ActionError& other) const { return m_message == other.m_message; }

private:
    QString m_message;
};

} // namespace tandrel
