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

} // namespace tandrel
