#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>

namespace tandrel {

struct Job;

// The one-line description of the Apple services' write and remote-control jobs, as approval prompts
// and the activity log show them; every other kind gets the generic line.
namespace ServiceText {

QString describe(const Job& job);
// The wording of a "repeat" argument (", repeating every 2 weeks on Monday"), or the empty text.
QString repeatPhrase(const JSONObject& args);

} // namespace ServiceText

} // namespace tandrel
