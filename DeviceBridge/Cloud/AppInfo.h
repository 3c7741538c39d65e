#pragma once

#include "DeviceBridge/Model/JSONValue.h"

namespace tandrel {

// The app's information dictionary: the JSON file "Info.json" beside the program, or the file that
// TANDREL_INFO names. A missing or unreadable file is an empty dictionary.
class AppInfo {
public:
    static constexpr auto fileName = "Info.json";
    static QString path();
    static JSONObject current(); // read anew on each call
};

} // namespace tandrel
