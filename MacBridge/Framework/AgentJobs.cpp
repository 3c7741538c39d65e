#include "MacBridge/Framework/AgentJobs.h"

#include "DeviceBridge/Model/Job.h"
#include "MacKit/Actions/ActionError.h"

namespace tandrel::AgentJobs {

bool isUnattended(const Job& job)
{
    return job.autonomous == true && !job.needsConfirm && !job.isHeld();
}

QString capitalised(const QString& text)
{
    QString result = text.toLower();
    bool start = true;
    for (QChar& c : result) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return result;
}

QString messageOf(const std::exception& error)
{
    if (const auto* action = dynamic_cast<const ActionError*>(&error))
        return action->message();
    return QString::fromUtf8(error.what());
}

} // namespace tandrel::AgentJobs
