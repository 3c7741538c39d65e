/*
 * Mirrors the settings tab held in the defaults: read() is the one place that updates m_tab, and
 * it emits only on a real change. Picking a tab writes the defaults first and then reads them
 * back, so the store stays the source of truth. Without an environment the tab is general and a
 * pick is ignored.
 */
#include "Tandrel/Windows/SettingsViewModel.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Kit/SettingsTab.h"

namespace tandrel {

void SettingsViewModel::setEnvironment(AppEnvironment* environment)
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

void SettingsViewModel::select(const QString& tab)
{
    const std::optional<SettingsTab> chosen = SettingsTabs::from(tab);
    if (!chosen || !m_environment)
        return;
    m_environment->model().defaults().setValue(SettingsTabs::key, SettingsTabs::rawValue(*chosen));
    // If the follower has already run because of the write, this finds the same tab and emits
    // nothing.
    read();
}

void SettingsViewModel::shown()
{
    if (!m_environment)
        return;
    m_environment->activateApp();
    m_environment->model().settings().reload();
}

void SettingsViewModel::read()
{
    const QString tab = SettingsTabs::rawValue(
        m_environment ? SettingsTabs::stored(m_environment->model().defaults()) : SettingsTab::general);
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

} // namespace tandrel
