#pragma once

#include <QString>

namespace tandrel {

// What shows the jobs running now (the menu bar and the app model's running list). Called on the
// main thread.
class JobTracker {
public:
    virtual ~JobTracker() = default;
    virtual void started(const QString& jobId, const QString& line) = 0;
    virtual void finished(const QString& jobId) = 0;
};

} // namespace tandrel
