#include "DeviceBridge/Cloud/SocketFirstSink.h"

namespace tandrel {

QCoro::Task<void> SocketFirstSink::send(const JobResult& result)
{
    if (DeviceConnection* connection = m_box->connection)
        return connection->sendResult(result);
    return m_http.send(result);
}

} // namespace tandrel
