#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>

namespace tandrel {

// What a TV remote-control job changes, as a short phrase for people.
namespace TVWords {

QString summary(const JSONObject& args);

} // namespace TVWords

} // namespace tandrel
