/*
 * Converts settings tabs to their stored texts and back.
 */
#include "Tandrel/Kit/SettingsTab.h"

#include "Platform/Defaults.h"

namespace tandrel::SettingsTabs {

QString rawValue(SettingsTab tab)
{
    return tab == SettingsTab::connection ? QStringLiteral("connection") : QStringLiteral("general");
}

std::optional<SettingsTab> from(const QString& raw)
{
    // Comparing against rawValue keeps both directions in step. The match is case-sensitive, so
    // "General" gives nullopt; a new tab must join this list.
    for (SettingsTab tab : { SettingsTab::general, SettingsTab::connection }) {
        if (raw == rawValue(tab))
            return tab;
    }
    return std::nullopt;
}

SettingsTab stored(const Defaults& defaults)
{
    return from(defaults.stringValue(key).value_or(QString())).value_or(SettingsTab::general);
}

} // namespace tandrel::SettingsTabs
