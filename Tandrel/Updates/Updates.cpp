/*
 * Turns the updater's signals into the status the windows show. Outcomes arriving through found,
 * foundNone and aborted count only while the check is marked as the person's. cycleEnded closes
 * the check: it settles a status still at checking, drops the mark and refreshes the time of the
 * last check.
 */
#include "Tandrel/Updates/Updates.h"

namespace tandrel {

Updates::Updates(std::shared_ptr<UpdaterController> controller, Clock now, QObject* parent)
    : QObject(parent)
    , m_controller(std::move(controller))
    , m_now(now ? std::move(now) : Clock(&QDateTime::currentDateTime))
{
    // Without an updater nothing is connected, so the handlers below don't run, and cycleEnded can
    // use the controller without testing it.
    if (!m_controller)
        return;
    m_lastChecked = m_controller->lastChecked();
    connect(m_controller.get(), &UpdaterController::canCheckChanged, this, &Updates::canCheckChanged);
    connect(m_controller.get(), &UpdaterController::foundUpdate, this, &Updates::found);
    connect(m_controller.get(), &UpdaterController::foundNoUpdate, this, &Updates::foundNone);
    connect(m_controller.get(), &UpdaterController::aborted, this, &Updates::aborted);
    connect(m_controller.get(), &UpdaterController::cycleEnded, this, &Updates::cycleEnded);
}

void Updates::setStatus(const UpdateStatus& status)
{
    // The comparison covers every field, so a second up-to-date result with a later time is still
    // announced.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void Updates::found(const QString& version)
{
    if (m_userStarted)
        setStatus(UpdateStatus::found(version));
}

void Updates::foundNone()
{
    if (m_userStarted)
        setStatus(UpdateStatus::upToDate(m_now()));
}

void Updates::aborted(const UpdateError& error)
{
    if (!m_userStarted)
        return;
    // The updater ends a check that finds nothing new with this error.
    constexpr qint64 noUpdateError = 1001;
    if (error.fromUpdater && error.code == noUpdateError)
        setStatus(UpdateStatus::upToDate(m_now()));
    else
        setStatus(UpdateStatus::failed(UpdateStatus::plainMessage(error.code, error.fromUpdater)));
}

void Updates::cycleEnded(const std::optional<UpdateError>& error)
{
    // A status that has left checking already holds its outcome, and a check running in the
    // background must not touch an idle one.
    if (m_status.state == UpdateStatus::Case::checking) {
        setStatus(error ? UpdateStatus::failed(UpdateStatus::plainMessage(error->code, error->fromUpdater))
                        : UpdateStatus::upToDate(m_now()));
    }
    m_userStarted = false;
    const std::optional<QDateTime> lastChecked = m_controller->lastChecked();
    if (lastChecked != m_lastChecked) {
        m_lastChecked = lastChecked;
        emit lastCheckedChanged();
    }
}

} // namespace tandrel
