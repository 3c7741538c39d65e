#pragma once

#include "Tandrel/Panes/ScriptEditorModel.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

// The saved scripts as the pane lists them, the note under the scripts switch, and the editor sheet,
// which is open exactly while `editing` is set.
class ScriptsPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // Each with "name", "summary" and "alwaysAllowed", sorted by name; read afresh after every change.
    Q_PROPERTY(QVariantList scripts READ scripts NOTIFY refreshed)
    // What scripts never do, after the Terminal switch.
    Q_PROPERTY(QString footer READ footer NOTIFY switchesChanged)
    Q_PROPERTY(tandrel::ScriptEditorModel* editing READ editing NOTIFY editingChanged)
public:
    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    QVariantList scripts() const;
    QString footer() const;
    ScriptEditorModel* editing() const { return m_editing; }

    Q_INVOKABLE void newScript();
    // A saved script by its exact name; another name opens nothing.
    Q_INVOKABLE void edit(const QString& name);

signals:
    void environmentChanged();
    void refreshed();
    void switchesChanged();
    void editingChanged();

private:
    void open(SavedScript script);
    void close();

    QPointer<AppEnvironment> m_environment;
    QMetaObject::Connection m_following;
    QPointer<ScriptEditorModel> m_editing;
};

} // namespace tandrel
