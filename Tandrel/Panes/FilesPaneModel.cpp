/*
 * Lists the shared folders straight from the app model and lets the user add or remove one. Adding
 * runs as a coroutine: shareFolder() shows the panel and returns a refusal text or nothing, and
 * adding() puts that in the error. refreshed() tells the view to read folders() again.
 */
#include "Tandrel/Panes/FilesPaneModel.h"

#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "MacBridge/Files/FolderGrants.h"
#include "MacKit/Files/FileAccess.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Kit/Dialogs.h"
#include "Tandrel/Texts/UserMessage.h"

namespace tandrel {

void FilesPaneModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    emit environmentChanged();
    emit refreshed();
}

QStringList FilesPaneModel::folders() const
{
    return m_environment ? m_environment->model().folders().all() : QStringList();
}

void FilesPaneModel::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void FilesPaneModel::add()
{
    adding();
}

QCoro::Task<void> FilesPaneModel::adding()
{
    // An earlier refusal is cleared before the panel opens, so it does not stand beside a new
    // attempt.
    setError(QString());
    QPointer<FilesPaneModel> self(this);
    QCoro::Task<std::optional<QString>> sharing = shareFolder();
    const std::optional<QString> refusal = co_await std::move(sharing);
    // The pane may have closed while the panel was open.
    if (!self)
        co_return;
    setError(refusal.value_or(QString()));
    emit refreshed();
}

QCoro::Task<std::optional<QString>> FilesPaneModel::shareFolder()
{
    // Held in the coroutine's frame: after the panel closes no member of the pane is read, so the
    // folder can still be shared when the pane is gone.
    QPointer<AppEnvironment> environment = m_environment;
    if (!environment)
        co_return std::nullopt;
    Dialogs::Panel panel;
    panel.choose = Dialogs::Panel::Choose::folder;
    panel.prompt = QStringLiteral("Share with your AI agent");
    QCoro::Task<std::optional<QString>> choosing = environment->dialogs().choose(panel);
    const std::optional<QString> path = co_await std::move(choosing);
    // Cancelling returns nothing, the same as success, so no error is shown.
    if (!path || path->isEmpty() || !environment)
        co_return std::nullopt;
    AppModel& model = environment->model();
    // Checked before the grant is stored, so a refused folder leaves no trace in the list or the
    // log.
    if (auto refusal = FileAccess::grantRefusal(*path, model.home()))
        co_return refusal;
    try {
        model.folders().add(*path);
    } catch (...) {
        co_return userMessage(std::current_exception(), model.appName());
    }
    model.log().add(ActivityLog::Kind::setting, QStringLiteral("Shared the folder ") + FileAccess::canonical(*path));
    model.switchesChanged();
    co_return std::nullopt;
}

void FilesPaneModel::stopSharing(const QString& path)
{
    if (!m_environment)
        return;
    AppModel& model = m_environment->model();
    model.folders().remove(path);
    // Permissions given for good in this folder go with it, or they would outlast the sharing.
    model.alwaysAllowed().removeFolder(path);
    model.log().add(ActivityLog::Kind::setting, QStringLiteral("Stopped sharing the folder ") + path);
    model.switchesChanged();
    emit refreshed();
}

} // namespace tandrel
