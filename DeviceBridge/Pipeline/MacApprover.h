#pragma once

#include "DeviceBridge/Pipeline/ActivitySink.h"
#include "DeviceBridge/Pipeline/Approver.h"

#include <memory>

namespace tandrel {

// The Mac shows no approval question of its own: it records that a job asked for a tap here and
// answers that it has no approval screen. Never fails; ignores cancellation.
class MacApprover : public Approver {
public:
    static inline const QString linePrefix = QStringLiteral("Not run, because it asked for a tap on this Mac: ");

    explicit MacApprover(std::weak_ptr<ActivitySink> activity);

    QCoro::Task<ApprovalAnswer> ask(ApprovalRequest request, CancellationToken cancelled) override;

private:
    std::weak_ptr<ActivitySink> m_activity;
};

} // namespace tandrel
