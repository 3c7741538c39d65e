#pragma once

#include "MacKit/Safari/SafariScripting.h"

#include <QtGlobal>

#include <memory>

namespace tandrel {

class MacActions;

// Safari's scripting through the program table's "osascript", which reads the program from its
// standard input ("-" before the arguments).
class OsascriptSafari : public SafariScripting {
public:
    static constexpr double timeLimitSeconds = 30;
    // A page reading within the page script's budget grows when the bridge escapes it again, so the
    // runner's default cap would cut answers that are fine.
    static constexpr qsizetype outputCap = 2 * 1024 * 1024;

    // The time limit is shorter only in tests.
    explicit OsascriptSafari(std::shared_ptr<const MacActions> actions, double timeLimit = timeLimitSeconds);

    QCoro::Task<QString> runJXA(QString program, QStringList args, ErrorScrub scrub = {}) override;

    // The sentence for the AI agent from the error output of a failed run.
    static QString failureText(const QString& errorOutput);

private:
    std::shared_ptr<const MacActions> m_actions;
    double m_timeLimit;
};

} // namespace tandrel
