#pragma once

#include "DeviceBridge/Model/InboundMessage.h"
#include "DeviceBridge/Model/PendingApproval.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace tandrel {

// What the live link hands its traffic to: the job runner.
class LinkHandler {
public:
    virtual ~LinkHandler() = default;
    virtual QCoro::Task<> handle(InboundMessage message) = 0;
    // A job fetched over HTTP, which skips the claim handshake.
    virtual QCoro::Task<> run(Job job) = 0;
    virtual QCoro::Task<> replaceOffers(std::vector<PendingApproval> offers) = 0;
};

} // namespace tandrel
