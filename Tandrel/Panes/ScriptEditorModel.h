#pragma once

#include "MacKit/Scripts/SavedScript.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

class AppEnvironment;

// One script in the editor's sheet: the draft its fields edit, saving it through the guard into the
// library under its earlier name, and deleting it. The sheet closes on `closed`.
class ScriptEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the scripts pane")
    Q_PROPERTY(QString title READ title CONSTANT)
    // A saved script can be deleted; a new one cannot.
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY draftChanged)
    Q_PROPERTY(QString summary READ summary WRITE setSummary NOTIFY draftChanged)
    // "applescript" or "javascript".
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY draftChanged)
    Q_PROPERTY(QString inputsText READ inputsText WRITE setInputsText NOTIFY draftChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY draftChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY draftChanged)
    // Empty while there is nothing to tell.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    ScriptEditorModel(AppEnvironment* environment, SavedScript original, QObject* parent = nullptr);

    // A new script's starting values, stamped now.
    static SavedScript newScript();
    // The names in the inputs field: split at commas, blanks and tabs trimmed, empty pieces left out.
    static QStringList inputsFrom(const QString& text);

    QString title() const;
    bool isNew() const { return m_original.name.isEmpty(); }
    QString name() const { return m_draft.name; }
    void setName(const QString& name);
    QString summary() const { return m_draft.summary; }
    void setSummary(const QString& summary);
    QString language() const;
    void setLanguage(const QString& language);
    QString inputsText() const { return m_inputsText; }
    void setInputsText(const QString& text);
    QString source() const { return m_draft.source; }
    void setSource(const QString& source);
    bool canSave() const;
    QString error() const { return m_error; }
    const SavedScript& draft() const { return m_draft; }

    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void cancel();

signals:
    void draftChanged();
    void errorChanged();
    // After a save or a delete that the library took.
    void saved();
    void closed();

private:
    template <typename Change>
    void changeDraft(Change&& change);
    void setError(const QString& error);

    QPointer<AppEnvironment> m_environment;
    const SavedScript m_original;
    SavedScript m_draft;
    QString m_inputsText;
    QString m_error;
};

} // namespace tandrel
