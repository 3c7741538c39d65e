#pragma once

#include "Tandrel/Windows/WindowRouter.h"

#include <QString>

#include <chrono>
#include <optional>

namespace tandrel {

class AppEnvironment;

// Which window the app shows when it starts and when it is started again while it runs: the
// welcome window until setup is done, then the main window; a start at login stays in the menu bar.
namespace LaunchPolicy {

// Long enough for the status item to settle before a window takes the front.
inline constexpr std::chrono::milliseconds delay { 600 };

std::optional<QString> sceneAtLaunch(bool onboarded, bool loginItemLaunch);
QString sceneToReopen(bool onboarded);

// Opens the launch window after the delay, through the schedule.
void launch(AppEnvironment& environment, bool loginItemLaunch, const WindowRouter::Schedule& schedule);
// A start without a link while the app runs.
void reopen(AppEnvironment& environment);

} // namespace LaunchPolicy

} // namespace tandrel
