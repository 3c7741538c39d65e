#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>

#include <optional>

namespace tandrel {

// Tools of the Health store executor for imports and list answers.
namespace HealthImport {

// "td:" and 40 hexadecimal digits under which an imported item is saved, so that importing it again
// from the same source replaces it: its "id" when it has one, else its values. The source counts
// without its case or surrounding blanks.
QString syncIdentifier(const JSONObject& item, const std::optional<QString>& source);

// The extra fields with, under `key`, as many leading items as fit in `byteLimit` bytes of JSON;
// when some are left out, also "truncated" and a "note" that says how many fit.
JSONValue fit(const JSONArray& items, const QString& key, JSONObject extra, qsizetype byteLimit);

} // namespace HealthImport

} // namespace tandrel
