#pragma once

#include <QString>

namespace tandrel {

// Where the pipeline writes the person's record of actions (the app's activity log). Called on the
// main thread; never fails towards the caller.
class ActivitySink {
public:
    enum class Kind { action, approved, declined, failed, setting, pairing };

    virtual ~ActivitySink();
    virtual void add(Kind kind, const QString& text) = 0;
};

} // namespace tandrel
