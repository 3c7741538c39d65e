/*
 * Passes the paired flag, link state and Mac name through to QML, asking the environment's model
 * at each read instead of keeping copies. setEnvironment moves the subscriptions to the new
 * environment, then announces all properties that depend on it. With no environment, or one
 * destroyed since (the QPointer is then null), reads give false, notConfigured and an empty name.
 */
#include "Tandrel/Windows/ConnectionPaneModel.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Kit/ThisMacName.h"
#include "Tandrel/Settings/CaptureName.h"

#include <QCoro/QCoroTask>

namespace tandrel {

void ConnectionPaneModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    // This class's own disconnect() hides the QObject overloads, so the call below has to be
    // qualified; unqualified, it would not compile.
    for (const auto& connection : m_following)
        QObject::disconnect(connection);
    m_following.clear();
    m_environment = environment;
    if (m_environment) {
        BridgeGlue& bridge = m_environment->model().bridge();
        m_following.push_back(connect(&bridge, &BridgeGlue::pairedChanged, this, &ConnectionPaneModel::bridgeChanged));
        m_following.push_back(connect(&bridge, &BridgeGlue::stateChanged, this, &ConnectionPaneModel::bridgeChanged));
        m_following.push_back(m_environment->followDefault(CaptureName::key, this, [this] { emit macNameChanged(); }));
    }
    emit environmentChanged();
    emit bridgeChanged();
    emit macNameChanged();
}

bool ConnectionPaneModel::paired() const
{
    return m_environment && m_environment->model().bridge().isPaired();
}

int ConnectionPaneModel::bridgeState() const
{
    return static_cast<int>(m_environment ? m_environment->model().bridge().state() : BridgeGlue::State::notConfigured);
}

QString ConnectionPaneModel::macName() const
{
    return m_environment ? thisMacName(m_environment->model().defaults()) : QString();
}

void ConnectionPaneModel::disconnect()
{
    if (!m_environment)
        return;
    // Bound to this model, as every window task is; the tab follows the bridge's signals.
    QCoro::connect(m_environment->model().bridge().disconnect(), this, [] { });
}

} // namespace tandrel
