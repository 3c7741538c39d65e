#pragma once

#include <QCoro/QCoroTask>

namespace tandrel {

// The helper's own live link to the service, which runs its Apple Home jobs.
class HelperLinkRunner {
public:
    virtual ~HelperLinkRunner() = default;
    virtual QCoro::Task<void> start() = 0;
    virtual QCoro::Task<void> stop() = 0;
};

} // namespace tandrel
