/*
 * Derives what an approval screen shows beyond the stored fields: the full cloud summary when it
 * was cut, and the allowance switch wording, where a custom label wins over the time window.
 */
#include "DeviceBridge/Pipeline/ApprovalRequest.h"

#include "DeviceBridge/Wording/CloudSummary.h"

#include <cmath>

namespace tandrel {

bool ApprovalRequest::runsInCloud() const
{
    return job.kind == JobKind::cloudApprove;
}

std::optional<QString> ApprovalRequest::cloudDetail() const
{
    if (!runsInCloud())
        return std::nullopt;
    const QString summary = CloudSummary::text(job);
    if (!CloudSummary::isCut(summary))
        return std::nullopt;
    return summary;
}

QString ApprovalRequest::allowSwitchText() const
{
    if (allowLabel)
        return *allowLabel;
    if (!allowFor)
        return QStringLiteral("Always allow this one without asking");
    // 600 seconds read as 10 minutes; 90 seconds give 1.5 and read as 2.
    const double minutes = std::round(*allowFor / 60); // halves away from zero
    return QStringLiteral("Allow this without asking for the next %1 minutes").arg(QString::number(minutes, 'f', 0));
}

} // namespace tandrel
