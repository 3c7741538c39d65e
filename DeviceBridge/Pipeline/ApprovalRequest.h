#pragma once

#include "DeviceBridge/Model/Job.h"

#include <QString>

#include <optional>

namespace tandrel {

// One approval question, as a screen shows it.
struct ApprovalRequest {
    Job job;
    // The executor's one-line description of the action.
    QString text;
    QString digest;
    // The question may offer "always allow", or a time-limited allowance.
    bool offerAlwaysAllow = false;
    // The job runs on another device (an offered approval).
    bool runsElsewhere = false;
    // Seconds of the time-limited allowance on offer.
    std::optional<double> allowFor;
    // Replaces the default allowance wording.
    std::optional<QString> allowLabel;

    const QString& id() const { return job.id; }
    bool operator==(const ApprovalRequest&) const = default;

    bool runsInCloud() const;
    // The whole cloud summary when the title shows it cut; none otherwise.
    std::optional<QString> cloudDetail() const;
    QString allowSwitchText() const;
};

} // namespace tandrel
