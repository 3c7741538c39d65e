#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/JobKind.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tandrel {

// An ability of the device: handles some job kinds, runs a job of those kinds and answers with a
// JSON value. Failures are thrown (ExecutorError, or anything else). Callers await each call before
// the job they pass goes away.
class JobExecutor {
public:
    virtual ~JobExecutor();

    // Quick and side-effect free: the registry reads them while it holds its lock.
    virtual std::vector<JobKind> kinds() const = 0;
    // What the device announces while this executor is available; may change between reads.
    virtual QStringList capabilities() const = 0;

    virtual QCoro::Task<JSONValue> run(const Job& job) = 0;
    // Validation before any approval; throwing refuses the job. Accepts every job by default.
    virtual QCoro::Task<void> precheck(const Job& job);
    // Whether the job changes things and must be confirmed every time. False by default.
    virtual QCoro::Task<bool> mustConfirm(const Job& job);
    // One imperative line for prompts and the activity log; the generic action text by default.
    virtual QCoro::Task<QString> describe(const Job& job);
    // The detail under which "always allow" and allowances are remembered; none by default.
    virtual QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job);
};

} // namespace tandrel
