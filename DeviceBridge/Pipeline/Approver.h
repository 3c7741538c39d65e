#pragma once

#include "DeviceBridge/Async/CancellationToken.h"
#include "DeviceBridge/Pipeline/ApprovalAnswer.h"
#include "DeviceBridge/Pipeline/ApprovalRequest.h"

#include <QCoro/QCoroTask>

namespace tandrel {

// Asks the person on this device. The runner asks in a task of its own and cancels the token when
// the question becomes moot (a decision or a loss was reported); it then stops waiting and treats
// the question as cancelled, whatever the approver answers later.
class Approver {
public:
    virtual ~Approver();
    virtual QCoro::Task<ApprovalAnswer> ask(ApprovalRequest request, CancellationToken cancelled) = 0;
};

} // namespace tandrel
