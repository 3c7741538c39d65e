#pragma once

#include "DeviceBridge/Model/Job.h"
#include "MacBridge/Framework/ApprovalDetail.h"

#include <QCoro/QCoroTask>

namespace tandrel {

// A Mac executor that words its jobs for an approval on this Mac.
class MacDescribing {
public:
    virtual ~MacDescribing() = default;
    virtual QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) = 0;
};

} // namespace tandrel
