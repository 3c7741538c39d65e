#pragma once

#include <QString>

#include <optional>

namespace tandrel {

class Defaults;

// The settings window's tabs, in order. The window shows the one stored under "settings.tab", which
// a settings button writes before it opens the window.
enum class SettingsTab { general, connection };

namespace SettingsTabs {

inline const QString key = QStringLiteral("settings.tab");

QString rawValue(SettingsTab tab);
std::optional<SettingsTab> from(const QString& raw);
// A stored text that is no tab, or none, reads as general.
SettingsTab stored(const Defaults& defaults);

} // namespace SettingsTabs

} // namespace tandrel
