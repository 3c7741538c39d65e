/*
 * Opens settings at the button's tab, or at general when the tab's text is unknown.
 */
#include "Tandrel/Kit/SettingsButtonModel.h"

#include "Tandrel/Kit/SettingsTab.h"
#include "Tandrel/Windows/AppEnvironment.h"

namespace tandrel {

void SettingsButtonModel::press()
{
    if (!m_environment)
        return;
    m_environment->openSettings(SettingsTabs::from(m_tab).value_or(SettingsTab::general));
}

} // namespace tandrel
