#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QByteArrayView>

#include <optional>
#include <vector>

namespace tandrel {

// The rows of the SQLite shell's JSON answer: the objects of one JSON array, in order, with its
// other elements dropped; none when the text is not a JSON array. Bytes that are not UTF-8 read
// as U+FFFD, as in the runner's texts.
//
// The shell writes an array of flat objects whose members are texts, numbers and nulls, with the
// same keys in every row. That shape is read straight from the UTF-8 bytes, each row sharing its
// keys with the row before; anything else (nesting, true and false, a surrogate escape, bytes that
// are not UTF-8, a number from_chars cannot read exactly, a fault) goes to JSONValue::parse, so
// every answer reads as that reader reads it.
namespace ShellRows {

std::optional<std::vector<JSONObject>> read(QByteArrayView answer);

} // namespace ShellRows

} // namespace tandrel
