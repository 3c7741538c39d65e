#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tandrel {

// The input, time-out and result of running a shortcut on the device.
namespace ShortcutIO {

inline constexpr qsizetype maxInput = 50000;
inline constexpr qsizetype maxOutput = 100000;
inline constexpr int defaultTimeout = 120;
inline constexpr int minTimeout = 10;
inline constexpr int maxTimeout = 300;

// The "input" text, or the compact JSON of a value that is not one (or of any value with
// "input_type": "json"); none without an input. Over 50000 characters is an ExecutorError.
std::optional<QString> inputText(const JSONObject& args);
// Whole seconds from "timeout_s", 10 to 300; 120 without a number.
int timeout(const JSONObject& args);
// {"shortcut", "name", "ran_at", "route", "output", "output_type", "output_json"?, "output_truncated"}.
JSONValue result(const QString& name, const std::optional<QString>& output, const QDateTime& ranAt);
// The output read as JSON when, trimmed, it is an object or an array.
std::optional<JSONValue> jsonOutput(const QString& output);

} // namespace ShortcutIO

} // namespace tandrel
