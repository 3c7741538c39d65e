/*
 * Reads a cloud job's summary and tells whether it is too long for a title.
 */
#include "DeviceBridge/Wording/CloudSummary.h"

#include "DeviceBridge/Model/PerceivedText.h"

namespace tandrel::CloudSummary {

QString text(const Job& job)
{
    const auto found = job.args.find(QStringLiteral("summary"));
    if (found == job.args.end() || !found->second.isString())
        return {};
    return found->second.string()->trimmed();
}

bool isCut(const QString& summary)
{
    // Exactly 200 characters still fit; 201 count as cut.
    return PerceivedText::count(summary) > titleLimit;
}

} // namespace tandrel::CloudSummary
