#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <QString>

#include <span>
#include <stdexcept>

namespace tandrel {

// What scripts may never do, whoever wrote them and whatever is approved: be empty, address
// Keychain Access, Passwords, Wallet, System Settings, a password manager or this app, or run shell
// commands while Terminal commands are off. A check, not a sandbox: the person still approves.
class ScriptGuard {
public:
    enum class Language { applescript, javascript };

    // Why a script was refused, one sentence for the person (and the AI agent).
    class Refusal : public std::runtime_error {
    public:
        explicit Refusal(const QString& reason);
        const QString& reason() const { return m_reason; }

    private:
        QString m_reason;
    };

    // Throws Refusal unless the script may be saved and run. `shellCommandsAllowed` is the state of
    // the Terminal switch ("settings.terminal").
    static void check(const QString& source, Language language, bool shellCommandsAllowed);
};

std::span<const WireName<ScriptGuard::Language>> wireNames(ScriptGuard::Language);

} // namespace tandrel
