#pragma once

#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/JobResult.h"

namespace tandrel {

// A job's answer as the runner reports it to the app.
struct ActivityItem {
    // With the approval the runner used.
    Job job;
    JobResult result;
    // Milliseconds since 1970, when it was reported.
    double atMs = 0;

    const QString& id() const { return job.id; }
    bool operator==(const ActivityItem&) const = default;
};

} // namespace tandrel
