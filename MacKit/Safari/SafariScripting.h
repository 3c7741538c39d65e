#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tandrel {

// Runs a JavaScript-for-Automation program with its arguments and gives its standard output, so that
// Safari control can be built and tested without Safari.
class SafariScripting {
public:
    virtual ~SafariScripting() = default;
    // Throws ActionError with a sentence for the AI agent when the run fails.
    virtual QCoro::Task<QString> runJXA(QString program, QStringList args) = 0;
};

} // namespace tandrel
