#pragma once

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Pipeline/ResultSink.h"

namespace tandrel {

// Posts each result to "/device/result"; a failure is the post's own, and the ledger keeps the answer
// for the next delivery.
class HTTPResultSink : public ResultSink {
public:
    explicit HTTPResultSink(DeviceAPI api) : m_api(std::move(api)) { }
    const DeviceAPI& api() const { return m_api; }
    QCoro::Task<void> send(const JobResult& result) override;

private:
    DeviceAPI m_api;
};

} // namespace tandrel
