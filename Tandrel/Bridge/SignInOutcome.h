#pragma once

#include <QString>

namespace tandrel {

// How a passkey sign-in that pairs this Mac ended.
struct SignInOutcome {
    enum class Case { connected, failed, noPasskey, cancelled };

    Case outcome = Case::failed;
    bool aiConnected = false; // connected: the service already sees the AI agent connected
    QString text; // failed: what to tell the person

    static SignInOutcome connected(bool aiConnected) { return { Case::connected, aiConnected, {} }; }
    static SignInOutcome failed(QString text) { return { Case::failed, false, std::move(text) }; }
    static SignInOutcome noPasskey() { return { Case::noPasskey, false, {} }; }
    static SignInOutcome cancelled() { return { Case::cancelled, false, {} }; }

    bool operator==(const SignInOutcome&) const = default;
};

} // namespace tandrel
