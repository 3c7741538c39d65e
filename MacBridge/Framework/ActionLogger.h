#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tandrel {

// Where the Mac executors write the person's activity lines (the app's activity log). Never fails.
class ActionLogger {
public:
    virtual ~ActionLogger() = default;
    virtual QCoro::Task<void> log(QString line) = 0;
};

} // namespace tandrel
