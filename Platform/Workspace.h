#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace tandrel {

// The desktop's workspace: the apps that run and the one in front, the apps installed, the global
// defaults, and whether this process is trusted to act on other apps as the person would.
class Workspace {
public:
    // Only regular apps show in the Dock and take part in app control.
    enum class ActivationPolicy { regular, accessory, prohibited };

    struct App {
        qint64 pid = 0;
        std::optional<QString> name;
        std::optional<QString> bundleId;
        ActivationPolicy activationPolicy = ActivationPolicy::regular;

        bool operator==(const App&) const = default;
    };

    virtual ~Workspace() = default;

    // The running apps, in the workspace's order.
    virtual std::vector<App> runningApps() const = 0;
    virtual std::optional<qint64> frontmostPid() const = 0;
    // Asks the app to quit, as Quit in its menu does; false when it refuses the request. The app may
    // still stay open (a save sheet).
    virtual bool terminate(qint64 pid) = 0;

    // Accessibility trust, as the platform's query answers it without asking the person.
    virtual bool isTrusted() const = 0;
    // Asks for Accessibility trust, letting the platform show its prompt; returns at once, without
    // waiting for the person, and the answer is only ever read through isTrusted.
    virtual void requestTrust() = 0;
    // A text of the global defaults domain; none when the key is missing or holds no text.
    virtual std::optional<QString> globalDefault(const QString& key) const = 0;

    // The folders that hold installed apps, in the order they are searched.
    virtual QStringList applicationFolders() const = 0;
    // The first installed app bundle whose identifier equals the text exactly.
    virtual std::optional<QString> applicationPath(const QString& bundleId) const = 0;
    // Opens the app bundle in front, starting it when it does not run; its process id, or none when
    // it did not start.
    virtual std::optional<qint64> launch(const QString& bundlePath) = 0;
    // Starts the app bundle without bringing it forward or showing a window, once it has finished
    // launching; its process id, or none when it did not start.
    virtual std::optional<qint64> launchHidden(const QString& bundlePath) = 0;

    // "CFBundleIdentifier" of the bundle's "Contents/Info.plist" (XML); none when it has none or
    // the list cannot be read.
    static std::optional<QString> bundleIdentifier(const QString& bundlePath);
};

} // namespace tandrel
