#include "DeviceBridge/Cloud/HTTPResultSink.h"

namespace tandrel {

QCoro::Task<void> HTTPResultSink::send(const JobResult& result)
{
    // postResult copies what it needs before it first waits, so the caller's result may go away.
    return m_api.postResult(result);
}

} // namespace tandrel
