/*
 * Turns the state of the login item, the updater and the bridge into flags and strings for QML,
 * computed at each read. setEnvironment ties the signals of those sources to this object's notify
 * signals, so a change there makes QML read the getters again. The environment, the login item,
 * the updater and its controller may each be null, and the getters and actions test for that
 * before using them.
 */
#include "Tandrel/Windows/GeneralPaneModel.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Settings/LoginItem.h"
#include "Tandrel/Updates/Updates.h"
#include "Tandrel/Windows/WindowRouter.h"
#include "TandrelDesign/Models/TandrelRelativeDate.h"

namespace tandrel {

GeneralPaneModel::GeneralPaneModel(QObject* parent)
    : QObject(parent)
    , m_now(&QDateTime::currentDateTime)
{
}

void GeneralPaneModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    // The old sources are let go before the new ones are followed, so a change in the former
    // environment no longer makes the tab read again.
    for (const auto& connection : m_following)
        disconnect(connection);
    m_following.clear();
    m_environment = environment;
    if (m_environment) {
        if (LoginItem* item = loginItem())
            m_following.push_back(connect(item, &LoginItem::changed, this, &GeneralPaneModel::loginChanged));
        if (Updates* updater = updates()) {
            // The three signals share one member-pointer type, which is what lets a braced list of
            // them be looped over.
            for (auto signal : { &Updates::statusChanged, &Updates::canCheckChanged, &Updates::lastCheckedChanged })
                m_following.push_back(connect(updater, signal, this, &GeneralPaneModel::updatesChanged));
        }
        m_following.push_back(
            connect(&m_environment->model().bridge(), &BridgeGlue::lastErrorChanged, this, &GeneralPaneModel::bridgeErrorChanged));
    }
    // Sent even when the new environment happens to hold equal values, and also for a null one, so
    // that QML drops what it read before.
    emit environmentChanged();
    emit loginChanged();
    emit updatesChanged();
    emit bridgeErrorChanged();
}

LoginItem* GeneralPaneModel::loginItem() const
{
    return m_environment ? m_environment->model().loginItem() : nullptr;
}

Updates* GeneralPaneModel::updates() const
{
    return m_environment ? m_environment->model().updates() : nullptr;
}

bool GeneralPaneModel::loginOn() const
{
    return loginItem() && loginItem()->isOn();
}

bool GeneralPaneModel::showsLoginItemsButton() const
{
    return loginItem() && (loginItem()->needsApproval() || !loginItem()->lastError().isEmpty());
}

QString GeneralPaneModel::loginError() const
{
    return loginItem() ? loginItem()->lastError() : QString();
}

QString GeneralPaneModel::updatesHelp() const
{
    // The help text depends on three facts: whether there is a controller, whether it installs by
    // itself (false without a controller), and the relative time of the last check, left unset
    // when there has been none.
    UpdaterController* controller = updates() ? updates()->controller() : nullptr;
    std::optional<QString> lastChecked;
    if (updates() && updates()->lastChecked())
        lastChecked = TandrelRelativeDate::text(*updates()->lastChecked(), m_now());
    return UpdateStatus::help(controller != nullptr, controller && controller->installsAutomatically(), lastChecked);
}

QString GeneralPaneModel::updatesControl() const
{
    // A controller wins over the support page: with both the answer is "check", with the page
    // alone "link", with neither "none".
    if (updates() && updates()->controller())
        return QStringLiteral("check");
    if (m_environment && m_environment->model().info().supportBaseURL())
        return QStringLiteral("link");
    return QStringLiteral("none");
}

bool GeneralPaneModel::checkEnabled() const
{
    // checkNow sets the checking status itself, so this goes false at once even if canCheck has
    // not changed yet.
    return updates() && updates()->canCheck() && !checking();
}

bool GeneralPaneModel::checking() const
{
    return updates() && updates()->status().state == UpdateStatus::Case::checking;
}

QString GeneralPaneModel::statusLine() const
{
    if (!updates())
        return {};
    UpdaterController* controller = updates()->controller();
    return updates()->status().line(controller && controller->installsAutomatically()).value_or(QString());
}

QString GeneralPaneModel::bridgeError() const
{
    return m_environment ? m_environment->model().bridge().lastError() : QString();
}

void GeneralPaneModel::setLoginOn(bool on)
{
    if (LoginItem* item = loginItem())
        item->set(on);
}

void GeneralPaneModel::openLoginItems()
{
    // A non-null login item implies an environment, since loginItem() returns null without one;
    // that is why m_environment is used unchecked here.
    if (LoginItem* item = loginItem())
        m_environment->model().urlOpener().open(item->managementPage(), UrlOpener::Mode::ordinary);
}

void GeneralPaneModel::openLatestVersion()
{
    if (!m_environment)
        return;
    if (const std::optional<QUrl> page = m_environment->model().info().supportBaseURL())
        m_environment->model().urlOpener().open(*page, UrlOpener::Mode::ordinary);
}

void GeneralPaneModel::checkNow()
{
    Updates* updater = updates();
    // Asked of the controller again at the moment of the call, since QML can invoke this whatever
    // checkEnabled last said.
    if (!updater || !updater->controller() || !updater->controller()->canCheck())
        return;
    // Both are set before the updater is asked: a result reported during checkForUpdates would
    // otherwise be overwritten with "checking".
    updater->setUserStarted(true);
    updater->setStatus(UpdateStatus::checking());
    m_environment->activateApp();
    updater->controller()->checkForUpdates();
    m_environment->router().raiseSettingsWindow();
}

} // namespace tandrel
