#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QUrl>

#include <optional>

namespace tandrel {

// The app's information list: the JSON file "Info.json" beside the program, or the file that
// TANDREL_INFO names. The program reads it once when it starts and hands this value to whatever needs
// one of its keys, so every part of one run sees the same list.
class AppInfo {
public:
    static constexpr auto fileName = "Info.json";

    AppInfo() = default;
    explicit AppInfo(JSONObject members) : m_members(std::move(members)) { }

    static QString path();
    // A missing or unreadable file is an empty list.
    static AppInfo read(const QString& path);

    const JSONObject& members() const { return m_members; }

    // "CFBundleDisplayName", else "CFBundleName", else "App".
    QString displayName() const;
    // "CFBundleIdentifier", the prefix of the app's keychain items; "mac" when there is none.
    QString identifier() const;
    // "1.4 (87)" from the short version and the build; the short version alone without a build;
    // nothing without a non-empty short version.
    std::optional<QString> version() const;
    // "BridgeSupportURL" without its last path component; none when the key is missing or is not an
    // absolute address.
    std::optional<QUrl> supportBaseURL() const;

    bool operator==(const AppInfo&) const = default;

private:
    std::optional<QString> text(const char* key) const;
    QString nonEmptyText(const char* key) const;

    JSONObject m_members;
};

} // namespace tandrel
