#pragma once

#include "MacBridge/System/PowerAction.h"
#include "MacBridge/System/SystemStatus.h"
#include "MacKit/Actions/RunningApp.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tandrel {

// An app found among the installed ones (or, failing that, the running ones).
struct InstalledApp {
    QString name;
    std::optional<QString> bundleId;

    bool operator==(const InstalledApp&) const = default;
};

// Everything the system executor reads or changes of this Mac. Failures are thrown as ActionError
// with a sentence for the AI agent; errors of the process runner pass through unchanged.
class SystemBackend {
public:
    virtual ~SystemBackend() = default;

    // Never fails: what cannot be read stays absent.
    virtual QCoro::Task<SystemStatus> status() = 0;
    virtual QCoro::Task<void> setVolume(int level) = 0;
    virtual QCoro::Task<void> setMuted(bool muted) = 0;
    virtual QCoro::Task<void> setWiFi(bool on) = 0;
    virtual QCoro::Task<void> setDarkMode(bool dark) = 0;
    virtual QCoro::Task<void> power(PowerAction action) = 0;
    virtual bool canPressKeys() const = 0;
    virtual QCoro::Task<bool> hasWiFi() = 0;
    // `app` is an app's name or bundle identifier.
    virtual QCoro::Task<std::optional<InstalledApp>> findInstalledApp(QString app) = 0;
    virtual QCoro::Task<void> openApp(QString app, bool front) = 0;
    virtual QCoro::Task<std::optional<RunningApp>> findRunningApp(QString app) = 0;
    // True when the app is gone.
    virtual QCoro::Task<bool> quitApp(std::optional<QString> bundleId, QString name) = 0;
};

} // namespace tandrel
