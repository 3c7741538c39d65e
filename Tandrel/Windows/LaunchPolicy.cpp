/*
 * Picks a window from the stored setup flag and the way the app was started, then opens it by
 * scene name. The two scene functions depend on their arguments alone; launch and reopen read the
 * flag and do the opening. An absent flag counts as not set up, so the welcome window shows even
 * for a start at login.
 */
#include "Tandrel/Windows/LaunchPolicy.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Windows/AppEnvironment.h"
#include "Tandrel/Windows/WelcomeViewModel.h"

#include <QPointer>

namespace tandrel::LaunchPolicy {

namespace {

bool onboarded(AppEnvironment& environment)
{
    return environment.model().defaults().boolValue(WelcomeViewModel::doneKey).value_or(false);
}

} // namespace

std::optional<QString> sceneAtLaunch(bool onboarded, bool loginItemLaunch)
{
    if (!onboarded)
        return QStringLiteral("welcome");
    if (loginItemLaunch)
        return std::nullopt;
    return QStringLiteral("main");
}

QString sceneToReopen(bool onboarded)
{
    return onboarded ? QStringLiteral("main") : QStringLiteral("welcome");
}

void launch(AppEnvironment& environment, bool loginItemLaunch, const WindowRouter::Schedule& schedule)
{
    const QPointer<AppEnvironment> target(&environment);
    // The flag is read when the schedule runs this, so setup finished during the delay counts.
    schedule(delay, [target, loginItemLaunch] {
        if (!target)
            return;
        if (const std::optional<QString> scene = sceneAtLaunch(onboarded(*target), loginItemLaunch))
            target->openWindow(*scene);
    });
}

void reopen(AppEnvironment& environment)
{
    environment.openWindow(sceneToReopen(onboarded(environment)));
}

} // namespace tandrel::LaunchPolicy
