#include "MacBridge/Framework/RequiredString.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/Job.h"

#include <algorithm>

namespace tandrel {

QString requiredString(const Job& job, const QString& name)
{
    const auto found = job.args.find(name);
    const QString* text = found == job.args.end() ? nullptr : found->second.string();
    // Line breaks count as content: only spaces and tabs are blank here.
    if (!text || std::all_of(text->begin(), text->end(), [](QChar c) { return c == u' ' || c == u'\t'; }))
        throw ExecutorError(QStringLiteral("“%1” is required.").arg(name), ErrorCode::failed);
    return *text;
}

} // namespace tandrel
