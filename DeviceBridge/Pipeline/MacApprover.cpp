#include "DeviceBridge/Pipeline/MacApprover.h"

namespace tandrel {

MacApprover::MacApprover(std::weak_ptr<ActivitySink> activity)
    : m_activity(std::move(activity))
{
}

QCoro::Task<ApprovalAnswer> MacApprover::ask(ApprovalRequest request, CancellationToken)
{
    // The runner asks on the main thread, where the activity log lives.
    if (const auto activity = m_activity.lock())
        activity->add(ActivitySink::Kind::failed, linePrefix + request.text);
    co_return ApprovalAnswer::noApprovalScreen();
}

} // namespace tandrel
