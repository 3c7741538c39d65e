#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"

#include <QHash>

#include <memory>
#include <mutex>
#include <vector>

namespace tandrel {

// The executors of this device: finds the one for a job kind (the latest registration of a kind
// wins) and collects what the device announces. Executors stay for the registry's life.
class ExecutorRegistry {
public:
    explicit ExecutorRegistry(std::vector<std::shared_ptr<JobExecutor>> executors = {});

    void registerExecutor(std::shared_ptr<JobExecutor> executor);
    std::shared_ptr<JobExecutor> executor(const JobKind& kind) const;
    // Every executor's capabilities in registration order, each name once; asked afresh each time.
    QStringList capabilities() const;
    // The kinds some executor handles, in no particular order.
    std::vector<JobKind> kinds() const;

private:
    mutable std::mutex m_lock;
    QHash<JobKind, std::shared_ptr<JobExecutor>> m_byKind;
    std::vector<std::shared_ptr<JobExecutor>> m_ordered;
};

} // namespace tandrel
