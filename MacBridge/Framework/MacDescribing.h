#pragma once

#include "DeviceBridge/Model/Job.h"
#include "MacBridge/Framework/ApprovalDetail.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tandrel {

// A Mac executor that words its jobs for an approval on this Mac.
class MacDescribing {
public:
    virtual ~MacDescribing() = default;
    virtual QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) = 0;
    // The job's line in the list of running jobs, for an executor whose describe also records that
    // this Mac showed the job to the person (which a running job's line must not do); none to use
    // describe.
    virtual QCoro::Task<std::optional<QString>> runningLine(const Job&) { co_return std::nullopt; }
};

} // namespace tandrel
