#include "Tandrel/Kit/SettingsButtonModel.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Kit/SettingsTab.h"
#include "Tandrel/Windows/AppEnvironment.h"
#include "Tandrel/Windows/WindowRouter.h"

namespace tandrel {

void SettingsButtonModel::press()
{
    if (!m_environment)
        return;
    const SettingsTab tab = SettingsTabs::from(m_tab).value_or(SettingsTab::general);
    m_environment->model().defaults().setValue(SettingsTabs::key, SettingsTabs::rawValue(tab));
    m_environment->router().openSettings();
    m_environment->router().raiseSettingsWindow();
}

void SettingsTabModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    disconnect(m_following);
    m_environment = environment;
    if (m_environment)
        m_following = m_environment->followDefault(SettingsTabs::key, this, [this] { read(); });
    read();
    emit environmentChanged();
}

void SettingsTabModel::read()
{
    const QString tab = SettingsTabs::rawValue(
        m_environment ? SettingsTabs::stored(m_environment->model().defaults()) : SettingsTab::general);
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

} // namespace tandrel
