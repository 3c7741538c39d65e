#pragma once

#include "Tandrel/Updates/UpdateStatus.h"
#include "Tandrel/Updates/UpdaterController.h"

#include <QObject>

#include <functional>
#include <memory>

namespace tandrel {

// The updater as the windows see it: the status of the check the person started, whether a check may
// start, and when the last one ran.
class Updates : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit Updates(std::shared_ptr<UpdaterController> controller, Clock now = {}, QObject* parent = nullptr);

    // Null without an updater.
    UpdaterController* controller() const { return m_controller.get(); }
    const UpdateStatus& status() const { return m_status; }
    // Announces only a change.
    void setStatus(const UpdateStatus& status);
    bool userStarted() const { return m_userStarted; }
    // Marks the next outcome as the person's, so it shows in the status line.
    void setUserStarted(bool started) { m_userStarted = started; }
    bool canCheck() const { return m_controller && m_controller->canCheck(); }
    const std::optional<QDateTime>& lastChecked() const { return m_lastChecked; }

signals:
    void statusChanged();
    void canCheckChanged();
    void lastCheckedChanged();

private:
    void found(const QString& version);
    void foundNone();
    void aborted(const UpdateError& error);
    void cycleEnded(const std::optional<UpdateError>& error);

    std::shared_ptr<UpdaterController> m_controller;
    Clock m_now;
    UpdateStatus m_status;
    bool m_userStarted = false;
    std::optional<QDateTime> m_lastChecked;
};

} // namespace tandrel
