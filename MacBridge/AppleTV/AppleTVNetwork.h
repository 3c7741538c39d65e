#pragma once

#include "DeviceBridge/Async/CancellationToken.h"
#include "MacBridge/AppleTV/AppleTVDevice.h"
#include "MacKit/Companion/CompanionTransport.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

namespace tandrel {

// How the Apple TV executor finds Apple TVs and reaches one.
class AppleTVNetwork {
public:
    virtual ~AppleTVNetwork() = default;

    // The Apple TVs seen within the time, sorted by name; a cancelled wait gives what was seen.
    virtual QCoro::Task<QList<AppleTVDevice>> discover(double seconds, CancellationToken token = {}) = 0;
    // An open byte stream to the device; fails with a CompanionError.
    virtual QCoro::Task<std::shared_ptr<CompanionTransport>> connect(AppleTVDevice device) = 0;
};

} // namespace tandrel
