/*
 * Passes the model's permission states to QML and keeps them fresh while the rows are shown. No
 * state is stored here: the getters read MacPermissions through the environment on each call, and
 * its change signals are forwarded as one statesChanged. A new environment or a change of shown
 * goes through follow, which drops the old connections and refresh loop and sets them up again.
 */
#include "Tandrel/Kit/MacPermissionRowsModel.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Permissions/MacPermissions.h"

#include <QMetaEnum>

namespace tandrel {

namespace {

QString nameOf(MacPermissions::State state)
{
    // The text is the enumerator's own name, so renaming one changes what the views receive.
    return QString::fromLatin1(QMetaEnum::fromType<MacPermissions::State>().valueToKey(int(state)));
}

// Until the token is raised or the permissions are gone: refresh, then wait.
QCoro::Task<void> keepCurrent(QPointer<MacPermissions> permissions, CancellationToken stop)
{
    // Both are tested again after each wait, since the permissions may be destroyed or the token
    // raised during it.
    while (permissions && !stop.isCancelled()) {
        permissions->refresh();
        const MacPermissions::Sleep sleep = permissions->sleep();
        QCoro::Task<bool> waiting = sleep(MacPermissionRowsModel::refreshEvery, stop);
        co_await std::move(waiting);
    }
}

} // namespace

MacPermissionRowsModel::~MacPermissionRowsModel()
{
    // The loop holds no reference to this object, so without the token it would go on refreshing
    // until the permissions are gone.
    m_refreshing.cancel();
}

void MacPermissionRowsModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    follow();
    emit environmentChanged();
    // The getters now answer from another object, whose values may differ without a signal of its
    // own.
    emit statesChanged();
}

void MacPermissionRowsModel::follow()
{
    for (const auto& connection : m_following)
        disconnect(connection);
    m_following.clear();
    m_refreshing.cancel();
    MacPermissions* states = permissions();
    if (!states)
        return;
    for (auto changed : { &MacPermissions::accessibilityChanged, &MacPermissions::localNetworkChanged,
             &MacPermissions::automationChanged, &MacPermissions::automationNoteChanged })
        m_following.push_back(connect(states, changed, this, &MacPermissionRowsModel::statesChanged));
    if (m_shown) {
        // The old token was cancelled above, and a loop given it would end before its first
        // refresh. The connections come first because the loop refreshes at once, before any wait.
        m_refreshing = CancellationToken();
        keepCurrent(states, m_refreshing);
    }
}

void MacPermissionRowsModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    follow();
    emit shownChanged();
}

MacPermissions* MacPermissionRowsModel::permissions() const
{
    return m_environment ? &m_environment->model().permissions() : nullptr;
}

QString MacPermissionRowsModel::accessibility() const
{
    return nameOf(permissions() ? permissions()->accessibility() : MacPermissions::State::notAsked);
}

QString MacPermissionRowsModel::localNetwork() const
{
    return nameOf(permissions() ? permissions()->localNetwork() : MacPermissions::State::notAsked);
}

QString MacPermissionRowsModel::automation() const
{
    return nameOf(permissions() ? permissions()->automation() : MacPermissions::State::notAsked);
}

QString MacPermissionRowsModel::automationNote() const
{
    return permissions() ? permissions()->automationNote() : QString();
}

void MacPermissionRowsModel::askAccessibility()
{
    if (MacPermissions* states = permissions())
        states->askAccessibility();
}

void MacPermissionRowsModel::askLocalNetwork()
{
    // The permissions outlive every window and guard themselves across their waits.
    if (MacPermissions* states = permissions())
        states->askLocalNetwork();
}

void MacPermissionRowsModel::requestAutomation()
{
    if (MacPermissions* states = permissions())
        states->requestAutomation(m_environment->model().log());
}

} // namespace tandrel
