#pragma once

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Model/JobKind.h"
#include "DeviceBridge/Model/KindCatalog.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace tandrel {

// Answers a few read-only kinds without anyone involved, for a host woken in the background: fetches
// the waiting jobs of those kinds, runs each through its executor and posts each answer straight
// back. No ledger, no approval policy, no prompt, no activity entry.
class QuietRunner {
public:
    // The kinds that may run quietly, in this order.
    static const std::vector<JobKind> readKinds;

    QuietRunner(DeviceAPI api, std::vector<std::shared_ptr<JobExecutor>> executors);

    // The read kinds that at least one executor handles.
    std::vector<JobKind> kinds() const;

    // The number of answers posted, failed jobs included. Never fails: a failed fetch gives 0, a
    // failed post is only not counted.
    QCoro::Task<int> run() const;

private:
    std::shared_ptr<JobExecutor> executorFor(const JobKind& kind) const;

    DeviceAPI m_api;
    std::vector<std::shared_ptr<JobExecutor>> m_executors;
};

inline const std::vector<JobKind> QuietRunner::readKinds = KindCatalog::kinds(KindCatalog::quietRead);

} // namespace tandrel
