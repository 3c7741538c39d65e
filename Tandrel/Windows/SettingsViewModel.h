#pragma once

#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

// The settings window: the tab stored under "settings.tab", followed as any writer changes it and
// stored when the person picks one, and the work done each time the window shows.
class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // "general" or "connection".
    Q_PROPERTY(QString tab READ tab WRITE select NOTIFY tabChanged)
public:
    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    QString tab() const { return m_tab; }
    // Stores the tab's raw value; a text that is no tab is refused.
    void select(const QString& tab);

    // Brings the app forward, then reads every switch again.
    Q_INVOKABLE void shown();

signals:
    void environmentChanged();
    void tabChanged();

private:
    void read();

    QPointer<AppEnvironment> m_environment;
    QMetaObject::Connection m_following;
    QString m_tab = QStringLiteral("general");
};

} // namespace tandrel
