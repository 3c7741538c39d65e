#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <optional>

namespace tandrel {

// The app's version text, sent as the "X-Tandrel-App" header and in the link's "hello".
class AppVersion {
public:
    static constexpr auto header = "X-Tandrel-App";
    // "1.4 (87)" from the short version and the build; the short version alone without a build;
    // nothing without a non-empty short version.
    static std::optional<QString> format(const JSONObject& info);
    static std::optional<QString> current(); // from AppInfo, read anew each time
};

} // namespace tandrel
