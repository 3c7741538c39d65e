#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QUrl>

#include <optional>
#include <stdexcept>

namespace tandrel {

// The app's information list: the JSON file "Info.json" beside the program, or the file that
// TANDREL_INFO names. The program reads it once when it starts and hands this value to whatever needs
// one of its keys, so every part of one run sees the same list.
class AppInfo {
public:
    static constexpr auto fileName = "Info.json";

    // An information file that cannot be used: the sentence names the file and says why.
    class FileError : public std::runtime_error {
    public:
        explicit FileError(const QString& sentence)
            : std::runtime_error(sentence.toStdString())
        {
        }
        QString sentence() const { return QString::fromStdString(what()); }
    };

    AppInfo() = default;
    explicit AppInfo(JSONObject members)
        : m_members(std::move(members))
    {
    }

    static QString path();
    // Throws FileError for a file that is missing, cannot be read, is not JSON or is not an object.
    static AppInfo read(const QString& path);

    const JSONObject& members() const { return m_members; }

    // "CFBundleDisplayName", else "CFBundleName", else "App".
    QString displayName() const;
    // "CFBundleIdentifier", the prefix of the app's keychain items; "mac" when there is none.
    QString identifier() const;
    // "CFBundleIdentifier" as the file gives it; none when it is missing or empty.
    std::optional<QString> bundleIdentifier() const;
    // "1.4 (87)" from the short version and the build; the short version alone without a build;
    // nothing without a non-empty short version.
    std::optional<QString> version() const;
    // "BridgeSupportURL" without its last path component; none when the key is missing or is not an
    // absolute address.
    std::optional<QUrl> supportBaseURL() const;
    // "TDAppleHomeGetURL", the page the person gets the Apple Home helper from; none when the key is
    // missing, empty or not an absolute address.
    std::optional<QUrl> appleHomeGetURL() const;

    bool operator==(const AppInfo&) const = default;

private:
    std::optional<QString> text(const char* key) const;
    QString nonEmptyText(const char* key) const;

    JSONObject m_members;
};

} // namespace tandrel
