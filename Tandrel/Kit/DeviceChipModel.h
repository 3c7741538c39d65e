#pragma once

#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

// The device chip at the foot of the sidebar: this Mac's name, following the name the person saves.
class DeviceChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY nameChanged)
public:
    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    QString name() const { return m_name; }
    QString accessibleName() const;

signals:
    void environmentChanged();
    void nameChanged();

private:
    void read();

    QPointer<AppEnvironment> m_environment;
    QMetaObject::Connection m_following;
    QString m_name;
};

} // namespace tandrel
