/*
 * Lists the saved scripts and owns the one editor that can be open on them. The list and the note
 * are built from the model on each read, and the signals refreshed and switchesChanged tell the
 * pane to read again. newScript and edit both end in open, which links the editor's saved to
 * refreshed and its closed to close.
 */
#include "Tandrel/Panes/ScriptsPaneModel.h"

#include "MacKit/Scripts/ScriptLibrary.h"
#include "Tandrel/App/AppModel.h"

#include <QVariantMap>

namespace tandrel {

void ScriptsPaneModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    // On the first call the handle is still empty, and disconnecting it does nothing.
    disconnect(m_following);
    m_environment = environment;
    if (m_environment)
        m_following = connect(&m_environment->model().settings(), &MacSettings::changed, this, &ScriptsPaneModel::switchesChanged);
    emit environmentChanged();
    emit switchesChanged();
    emit refreshed();
}

QVariantList ScriptsPaneModel::scripts() const
{
    QVariantList rows;
    if (!m_environment)
        return rows;
    for (const SavedScript& script : m_environment->model().library().all()) {
        rows << QVariantMap { { QStringLiteral("name"), script.name }, { QStringLiteral("summary"), script.summary },
            { QStringLiteral("alwaysAllowed"), script.isAlwaysAllowed() } };
    }
    return rows;
}

QString ScriptsPaneModel::footer() const
{
    if (!m_environment)
        return QString();
    AppModel& model = m_environment->model();
    // With the Terminal switch on, the promise about shell commands is left out, as it would no
    // longer hold.
    const QString never = model.settings().terminal() ? QStringLiteral("Scripts never touch ")
                                                      : QStringLiteral("Scripts never run shell commands and never touch ");
    return never + QStringLiteral("Keychain Access, Passwords, Wallet, System Settings, password managers or ")
        + model.appName() + QStringLiteral(" itself, whatever is approved.");
}

void ScriptsPaneModel::newScript()
{
    open(ScriptEditorModel::newScript());
}

void ScriptsPaneModel::edit(const QString& name)
{
    if (!m_environment)
        return;
    for (const SavedScript& script : m_environment->model().library().all()) {
        if (script.name == name)
            return open(script);
    }
}

void ScriptsPaneModel::open(SavedScript script)
{
    if (!m_environment)
        return;
    // An editor still open is let go first; overwriting the pointer alone would keep it alive as a
    // child of this pane.
    close();
    m_editing = new ScriptEditorModel(m_environment, std::move(script), this);
    connect(m_editing, &ScriptEditorModel::saved, this, &ScriptsPaneModel::refreshed);
    connect(m_editing, &ScriptEditorModel::closed, this, &ScriptsPaneModel::close);
    emit editingChanged();
}

void ScriptsPaneModel::close()
{
    if (!m_editing)
        return;
    // Later: the editor may be in the middle of emitting.
    m_editing->deleteLater();
    // Cleared now rather than at the deletion, so the sheet closes at once and a second closed
    // signal stops at the test above.
    m_editing = nullptr;
    emit editingChanged();
}

} // namespace tandrel
