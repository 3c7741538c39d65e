#pragma once

#include "Platform/Workspace.h"

#include <map>
#include <memory>
#include <mutex>

namespace tandrel {

// The workspace of the simulated desktop: "desktop.json" in the platform data folder, read once when
// it is built. Without the file no app runs and the process is trusted; a file that does not read is
// reported on standard error and counts as none. Quitting changes only the list in memory.
//
//   {"trusted": true, "frontmost": 12 or null, "globalDefaults": {"AppleInterfaceStyle": "Dark"},
//    "apps": [{"pid": 12, "name": "Notes", "bundleId": "com.example.Notes",
//              "activationPolicy": "regular" | "accessory" | "prohibited",
//              "onQuit": "quits" | "staysOpen" | "refuses"}]}
class DesktopWorkspace : public Workspace {
public:
    static const QString fileName;

    // The platform data folder places the system's app folders; `home` holds the person's own.
    DesktopWorkspace(const QString& dataFolder, const QString& home);
    // The platform data folder and the home folder of this process.
    static std::shared_ptr<DesktopWorkspace> ofThisProcess();

    std::vector<App> runningApps() const override;
    std::optional<qint64> frontmostPid() const override;
    bool terminate(qint64 pid) override;
    bool isTrusted() const override;
    std::optional<QString> globalDefault(const QString& key) const override;
    QStringList applicationFolders() const override;
    std::optional<QString> applicationPath(const QString& bundleId) const override;

    // What an app does when asked to quit.
    enum class OnQuit { quits, staysOpen, refuses };

private:
    struct Running {
        App app;
        OnQuit onQuit = OnQuit::quits;
    };
    struct Desktop;

    static Desktop read(const QString& path);

    QStringList m_folders;
    bool m_trusted = true;
    std::optional<qint64> m_frontmost;
    std::map<QString, QString> m_globalDefaults;
    mutable std::mutex m_lock; // guards m_running: a quit may come from any job
    std::vector<Running> m_running;
};

} // namespace tandrel
