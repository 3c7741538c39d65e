#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

// The connection badge's word and tone for a state of the bridge (BridgeGlue::State as a number).
class ConnectionBadgeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString word READ word NOTIFY stateChanged)
    Q_PROPERTY(QString tone READ tone NOTIFY stateChanged)
public:
    using QObject::QObject;

    int state() const { return m_state; }
    void setState(int state);
    QString word() const;
    QString tone() const;

signals:
    void stateChanged();

private:
    int m_state = 0;
};

} // namespace tandrel
