#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QStringList>

namespace tandrel {

// Argument names a job may carry that the device accepts without applying, and the report of them
// that creating and changing results carry.
namespace UnsupportedFields {

const QStringList& reminders();
const QStringList& calendar();
const QStringList& contacts();

// The names of the list, in list order, whose argument is given: present and neither false, the
// empty text, an empty array nor null (0 and an empty object are given).
QStringList given(const QStringList& names, const JSONObject& args);
// An object result with "unsupported_fields" (when any is given), "urgent_applied" and
// "flagged_applied" (when the arguments hold those keys at all) and "route"; any other result as it is.
JSONValue annotate(JSONValue result, const JSONObject& args, const QStringList& list, const QString& route);

} // namespace UnsupportedFields

} // namespace tandrel
