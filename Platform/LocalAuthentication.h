#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tandrel {

// Asks the person to confirm it is them (a fingerprint or the login password) before something
// sensitive. This machine has no owner check a program can call, so a default-constructed one cannot
// evaluate the request and answers false at once; tests and a start-up step the person typed
// themselves hand in the answer.
class LocalAuthentication {
public:
    using Prompt = std::function<QCoro::Task<bool>(const QString& reason)>;

    LocalAuthentication() = default;
    explicit LocalAuthentication(Prompt prompt);
    // Answers every request with the same value, at once.
    static LocalAuthentication answering(bool answer);

    bool canEvaluate() const { return bool(m_prompt); }

    // True only when the person confirmed; a refusal, a cancelled or failing prompt gives false.
    // Never throws.
    QCoro::Task<bool> authenticate(QString reason) const;

private:
    Prompt m_prompt;
};

} // namespace tandrel
