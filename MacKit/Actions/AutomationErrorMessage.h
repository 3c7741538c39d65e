#pragma once

#include <QString>

namespace tandrel {

// The sentence for the AI agent when a script run against an app failed, from the run's error
// output: the missing Automation permission, else the script's own error, else a plain failure.
QString automationErrorMessage(const QString& errorOutput, const QString& appName);

} // namespace tandrel
