/*
 * Describes the status menu as data and carries out its commands. lines() builds the whole list
 * afresh from the model at each call, and changed tells the view to ask again when the bridge's
 * state, its last error or the pause revision moves. The ids tie the two halves together: a
 * command added to lines() needs a branch in trigger().
 */
#include "Tandrel/Windows/StatusMenu.h"

#include "MacBridge/Switches/ScriptSwitches.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Kit/ConnectionBadgeModel.h"
#include "Tandrel/Windows/AppEnvironment.h"

namespace tandrel {

StatusMenu::StatusMenu(AppEnvironment& environment, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
{
    AppModel& model = m_environment.model();
    connect(&model.bridge(), &BridgeGlue::stateChanged, this, &StatusMenu::changed);
    connect(&model.bridge(), &BridgeGlue::lastErrorChanged, this, &StatusMenu::changed);
    connect(&model, &AppModel::pauseRevisionChanged, this, &StatusMenu::changed);
}

bool StatusMenu::paused() const
{
    // Read from the shared script switches at each call, so the label and the toggle in trigger()
    // go by the same stored value.
    return ScriptSwitches::store()->isOn(ScriptSwitches::Key::agentControlPaused);
}

std::vector<StatusMenu::Line> StatusMenu::lines() const
{
    AppModel& model = m_environment.model();
    ConnectionBadgeModel badge;
    badge.setState(static_cast<int>(model.bridge().state()));
    std::vector<Line> lines { { QStringLiteral("state"), badge.word(), false } };
    // The error line exists only while there is an error, so the positions of later lines shift;
    // they are told apart by id, not by index.
    if (!model.bridge().lastError().isEmpty())
        lines.push_back({ QStringLiteral("error"), model.bridge().lastError(), false });
    lines.push_back({ QStringLiteral("open"), QStringLiteral("Open ") + model.appName() });
    lines.push_back({ QStringLiteral("stop"), QStringLiteral("Stop Everything") });
    lines.push_back({ QStringLiteral("pause"), paused() ? QStringLiteral("Resume on This Mac") : QStringLiteral("Pause on This Mac") });
    lines.push_back({ QStringLiteral("settings"), QStringLiteral("Settings…") });
    lines.push_back({ QStringLiteral("quit"), QStringLiteral("Quit ") + model.appName() });
    return lines;
}

void StatusMenu::trigger(const QString& id)
{
    AppModel& model = m_environment.model();
    // An id without a branch, such as "state" or "error", does nothing.
    if (id == QLatin1String("open")) {
        m_environment.openWindow(QStringLiteral("main"));
    } else if (id == QLatin1String("stop")) {
        model.stopEverything();
    } else if (id == QLatin1String("pause")) {
        model.setPaused(!paused());
    } else if (id == QLatin1String("settings")) {
        m_environment.openSettings(SettingsTab::general);
    } else if (id == QLatin1String("quit")) {
        // Quitting is left to whoever listens to this signal.
        emit quitRequested();
    }
}

} // namespace tandrel
