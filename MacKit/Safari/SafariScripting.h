#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace tandrel {

// Runs a JavaScript-for-Automation program with its arguments and gives its standard output, so that
// Safari control can be built and tested without Safari.
class SafariScripting {
public:
    // Takes out of an interpreter's error what must never be shown, such as a password the program
    // carries.
    using ErrorScrub = std::function<QString(const QString&)>;

    virtual ~SafariScripting() = default;
    // Throws ActionError with a sentence for the AI agent when the run fails. A scrub gets the
    // interpreter's whole error before it is worded or cut: a cut first could split what it removes.
    virtual QCoro::Task<QString> runJXA(QString program, QStringList args, ErrorScrub scrub = {}) = 0;
};

} // namespace tandrel
