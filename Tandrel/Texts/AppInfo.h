#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QUrl>

#include <optional>

namespace tandrel {

// The app's display name from the information list: "CFBundleDisplayName", else "CFBundleName",
// else "App".
QString appDisplayName(const JSONObject& info);

// "CFBundleIdentifier", the prefix of the app's keychain items; "mac" when there is none.
QString bundleIdentifier(const JSONObject& info);

// "BridgeSupportURL" without its last path component; none when the key is missing or is not an
// absolute address.
std::optional<QUrl> supportBaseURL(const JSONObject& info);

} // namespace tandrel
