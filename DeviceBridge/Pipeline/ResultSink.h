#pragma once

#include "DeviceBridge/Model/JobResult.h"

#include <QCoro/QCoroTask>

namespace tandrel {

// Where a job's answer goes: the live link, or the service over HTTP. Returning means the answer was
// handed on; a failure throws the error of the last way tried.
class ResultSink {
public:
    virtual ~ResultSink();
    virtual QCoro::Task<void> send(const JobResult& result) = 0;
};

} // namespace tandrel
