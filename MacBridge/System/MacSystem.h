#pragma once

#include "MacBridge/System/SystemBackend.h"
#include "MacKit/Process/ProcessRunner.h"
#include "Platform/Workspace.h"

#include <QStringList>

#include <chrono>
#include <memory>

namespace tandrel {

class MacActions;

// The system backend of this Mac: outside programs through the process runner of the Mac actions
// (osascript for AppleScript, networksetup, pmset, open) and the workspace for apps, defaults and
// the Accessibility trust. A program the table has no path for counts as one that cannot start.
class MacSystem : public SystemBackend {
public:
    // After asking an app to quit, how often and how many times to look whether it is gone.
    struct QuitPoll {
        std::chrono::milliseconds every { 500 };
        int waits = 10;
    };

    struct Volume {
        std::optional<int> level;
        std::optional<bool> muted;
        bool operator==(const Volume&) const = default;
    };
    struct Battery {
        std::optional<int> percent;
        std::optional<bool> onPower;
        std::optional<bool> charging;
        bool operator==(const Battery&) const = default;
    };

    explicit MacSystem(std::shared_ptr<const MacActions> actions);
    MacSystem(std::shared_ptr<const MacActions> actions, QuitPoll poll);

    QCoro::Task<SystemStatus> status() override;
    QCoro::Task<void> setVolume(int level) override;
    QCoro::Task<void> setMuted(bool muted) override;
    QCoro::Task<void> setWiFi(bool on) override;
    QCoro::Task<void> setDarkMode(bool dark) override;
    QCoro::Task<void> power(PowerAction action) override;
    bool canPressKeys() const override;
    QCoro::Task<bool> hasWiFi() override;
    QCoro::Task<std::optional<InstalledApp>> findInstalledApp(QString app) override;
    QCoro::Task<void> openApp(QString app, bool front) override;
    QCoro::Task<std::optional<RunningApp>> findRunningApp(QString app) override;
    QCoro::Task<bool> quitApp(std::optional<QString> bundleId, QString name) override;

    // The readers of the programs' answers.
    // The message for the AI agent from what a failed program left.
    static QString failureText(const QString& output);
    // The Wi-Fi device ("en0") of a hardware port listing.
    static std::optional<QString> parseWiFiDevice(const QString& listing);
    // "50,false" from the status script.
    static Volume parseVolume(const QString& output);
    static std::optional<bool> parseAirportPower(const QString& output);
    static Battery parseBattery(const QString& report);

private:
    // Throws ProcessRunner::LaunchError when the program cannot start.
    QCoro::Task<ProcessRunner::Output> runProgram(QString name, QStringList arguments, double limit) const;
    QCoro::Task<QString> runAppleScript(QStringList lines, QStringList arguments);
    QCoro::Task<std::optional<QString>> wifiDevice();
    // The running regular app with that bundle identifier or, without one, that name.
    std::optional<Workspace::App> regularApp(const std::optional<QString>& bundleId, const QString& name) const;

    std::shared_ptr<const MacActions> m_actions;
    QuitPoll m_poll;
};

} // namespace tandrel
