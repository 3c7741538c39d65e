#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace tandrel {

struct Job;

// The one-line sentence that tells the person what a calendar or alarm job does, in approval
// requests and the activity log; dates read in the zone given.
namespace AgentControlText {

// None for a kind other than the calendar and alarm kinds.
std::optional<QString> describe(const Job& job, const QTimeZone& zone);
// The argument's text, cut to 80 characters, in curly quotes; empty when it is not a text.
QString quoted(const QString& key, const JSONObject& args);
// ", alert 10 minutes before, at the time and 2 more", ", no alerts", or empty.
QString alertsPhrase(const JSONObject& args, const QTimeZone& zone);

} // namespace AgentControlText

} // namespace tandrel
