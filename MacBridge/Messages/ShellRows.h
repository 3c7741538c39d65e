#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QStringView>

#include <optional>
#include <vector>

namespace tandrel {

// The rows of the SQLite shell's JSON answer: the objects of one JSON array, in order, with its
// other elements dropped; none when the text is not a JSON array.
//
// The shell writes an array of flat objects whose members are texts, numbers and nulls, with the
// same keys in every row. That shape is read straight from the UTF-16 text, each row sharing its
// keys with the row before; anything else (nesting, true and false, a surrogate escape, a number
// from_chars cannot read exactly, a fault) goes to JSONValue::parse, so every answer reads as that
// reader reads it.
namespace ShellRows {

std::optional<std::vector<JSONObject>> read(QStringView answer);

} // namespace ShellRows

} // namespace tandrel
