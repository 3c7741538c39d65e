/*
 * Keeps a copy of the Screen Recording answer and signals only when it changes. Each path that may
 * change it, a new environment, a settings change or a request, ends in readScreenRecording().
 */
#include "Tandrel/Panes/AppsPaneModel.h"

#include "MacKit/Actions/MacActions.h"
#include "MacKit/AppControl/UIControl.h"
#include "MacKit/AppControl/WindowCapturer.h"
#include "Platform/Workspace.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Kit/PrivacySettings.h"

namespace tandrel {

void AppsPaneModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    disconnect(m_following);
    m_environment = environment;
    if (environment)
        m_following = connect(environment->settings(), &MacSettings::changed, this, &AppsPaneModel::readScreenRecording);
    emit environmentChanged();
    // Read after the environment is stored; without one this brings the answer back to false.
    readScreenRecording();
}

void AppsPaneModel::readScreenRecording()
{
    WindowCapturer* capturer = m_environment ? m_environment->model().ui().capturer() : nullptr;
    const bool allowed = capturer && capturer->isAllowed();
    if (allowed == m_screenRecording)
        return;
    m_screenRecording = allowed;
    emit screenRecordingChanged();
}

void AppsPaneModel::allowScreenRecording()
{
    if (!m_environment)
        return;
    AppModel& model = m_environment->model();
    WindowCapturer* capturer = model.ui().capturer();
    // System Settings is opened when there is no capturer to ask as well as when the request is
    // refused.
    if (!capturer || !capturer->requestAccess())
        openPrivacySettings(model.urlOpener(), PrivacyPane::screenCapture);
    model.switchesChanged();
    readScreenRecording();
}

void AppsPaneModel::openSafari()
{
    if (!m_environment)
        return;
    Workspace& workspace = m_environment->model().actions().workspace();
    // No path means Safari was not found, and nothing is launched.
    if (const std::optional<QString> safari = workspace.applicationPath(safariBundleID))
        workspace.launch(*safari);
}

} // namespace tandrel
