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

// Agent input as an error quotes it: the first 200 characters, then "…" when there is more, so that
// an answer (and the ledger that keeps it) never repeats unbounded input.
QString quotedInput(const QString& input);

} // namespace tandrel
