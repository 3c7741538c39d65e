#pragma once

#include "DeviceBridge/Pipeline/ActivitySink.h"
#include "DeviceBridge/Pipeline/JobRunner.h"

#include <memory>

namespace tandrel {

// The runner's activity callback as the app installs it: a job that failed with an error text adds
// a declined entry (when the person declined) or a failed one, worded by the job's area; a
// successful job adds nothing. Returns at once and writes from the event loop, only while the
// activity log still exists.
namespace FailedJobActivity {

JobRunner::ActivityCallback reporter(std::weak_ptr<ActivitySink> activity);

} // namespace FailedJobActivity

} // namespace tandrel
