#pragma once

#include <QString>

namespace tandrel {

struct Job;

// A required text argument of a Mac job, as sent (untrimmed). Missing, not a JSON string, or only
// spaces and tabs: ExecutorError (failed) "“name” is required.".
QString requiredString(const Job& job, const QString& name);

} // namespace tandrel
