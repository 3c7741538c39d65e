#pragma once

#include "DeviceBridge/Cloud/ConnectionBox.h"
#include "DeviceBridge/Cloud/HTTPResultSink.h"

#include <memory>

namespace tandrel {

// The runner's sink: a "result" frame over the connection in the box while it is online, a post over
// HTTP otherwise or when the frame cannot be sent.
class SocketFirstSink : public ResultSink {
public:
    SocketFirstSink(HTTPResultSink http, std::shared_ptr<ConnectionBox> box)
        : m_http(std::move(http))
        , m_box(std::move(box))
    {
    }
    QCoro::Task<void> send(const JobResult& result) override;

private:
    HTTPResultSink m_http;
    std::shared_ptr<ConnectionBox> m_box;
};

} // namespace tandrel
