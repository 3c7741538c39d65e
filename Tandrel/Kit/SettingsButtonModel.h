#pragma once

#include "Tandrel/Windows/AppEnvironment.h"
#include <QObject>
#include <QPointer>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

// A button that opens the settings window at a tab: it stores the tab under "settings.tab" (which
// the window follows, open or not), opens the window, then brings it forward.
class SettingsButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment MEMBER m_environment NOTIFY environmentChanged)
    // "general" or "connection".
    Q_PROPERTY(QString tab MEMBER m_tab NOTIFY tabChanged)
public:
    using QObject::QObject;

    Q_INVOKABLE void press();

signals:
    void environmentChanged();
    void tabChanged();

private:
    QPointer<AppEnvironment> m_environment;
    QString m_tab = QStringLiteral("general");
};

// The tab the settings window shows, following "settings.tab" as any writer changes it.
class SettingsTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
public:
    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    QString tab() const { return m_tab; }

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
