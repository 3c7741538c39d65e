#include "Tandrel/App/AppModel.h"

#include "DeviceBridge/Cloud/BrandConfig.h"
#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "MacKit/Process/ProcessRunner.h"
#include "MacKit/Scripts/ScriptLibrary.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Bridge/Lifecycle.h"
#include "Tandrel/Texts/AppInfo.h"

#include <QDir>

namespace tandrel {

AppModel::AppModel(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_appName(appDisplayName(m_environment.info))
{
    QDir().mkpath(m_environment.supportFolder);
    m_log = std::make_unique<ActivityLog>(m_environment.supportFolder);
    m_library = std::make_unique<ScriptLibrary>(m_environment.supportFolder);
    m_processes = std::make_unique<ProcessRunner>();

    BridgeGlue::Parts parts;
    parts.config = BrandConfig::fromInfo(m_environment.info);
    parts.transport = m_environment.transport;
    parts.deviceTokens = std::make_shared<KeychainTokenStore>(KeychainTokenStore::deviceToken(m_environment.keychain));
    parts.sessionTokens = std::make_shared<KeychainTokenStore>(KeychainTokenStore::sessionToken(m_environment.keychain));
    parts.appName = m_appName;
    m_bridge = std::make_unique<BridgeGlue>(std::move(parts), *m_log);
}

AppModel::~AppModel() = default;

void AppModel::start()
{
    if (m_lifecycle)
        return;
    BridgeGlue* bridge = m_bridge.get();
    m_lifecycle = std::make_unique<Lifecycle>(
        Lifecycle::Link {
            [bridge] { return bridge->state() == BridgeGlue::State::online; },
            [bridge] { bridge->nudge(); },
            [bridge] { bridge->stopLink(); },
        },
        m_environment.events, m_environment.recheckEvery);
}

} // namespace tandrel
