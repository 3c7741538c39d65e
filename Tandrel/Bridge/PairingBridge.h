#pragma once

#include "Tandrel/Bridge/SignInOutcome.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tandrel {

// What a pairing form asks of the bridge: the two ways to pair, and the app's name that its texts
// carry. The bridge runs the steps after a pairing itself, so an attempt finishes there even when the
// form that started it is gone.
class PairingBridge {
public:
    virtual ~PairingBridge() = default;

    virtual QString appDisplayName() const = 0;
    // Pairs with a code from the AI agent; the service's refusal is thrown unchanged.
    virtual QCoro::Task<void> pair(QString code, QString name) = 0;
    // Pairs through a passkey sign-in to the account. Never throws.
    virtual QCoro::Task<SignInOutcome> signIn(QString name) = 0;
};

} // namespace tandrel
