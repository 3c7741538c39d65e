#pragma once

#include "DeviceBridge/Model/ApprovalChoice.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tandrel {

// Reports a person's decision on an action to the service; the digest binds it to that very action.
// A failure throws (the service's refusal is a BridgeError).
class DecisionPoster {
public:
    virtual ~DecisionPoster();
    virtual QCoro::Task<void> decide(const QString& jobId, const QString& digest, ApprovalChoice decision) = 0;
};

} // namespace tandrel
