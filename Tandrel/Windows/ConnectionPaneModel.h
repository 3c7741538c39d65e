#pragma once

#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

// The settings window's Connection tab: whether this Mac is paired, its name and the link's state,
// the disconnect confirmation and the disconnecting itself.
class ConnectionPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(bool paired READ paired NOTIFY bridgeChanged)
    // BridgeGlue::State as a number.
    Q_PROPERTY(int bridgeState READ bridgeState NOTIFY bridgeChanged)
    Q_PROPERTY(QString macName READ macName NOTIFY macNameChanged)
    Q_PROPERTY(bool confirmDisconnect MEMBER m_confirmDisconnect NOTIFY confirmDisconnectChanged)
public:
    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);

    bool paired() const;
    int bridgeState() const;
    QString macName() const;

    // Forgets the pairing in a task of its own; the tab follows the bridge when it ends.
    Q_INVOKABLE void disconnect();

signals:
    void environmentChanged();
    void bridgeChanged();
    void macNameChanged();
    void confirmDisconnectChanged();

private:
    QPointer<AppEnvironment> m_environment;
    std::vector<QMetaObject::Connection> m_following;
    bool m_confirmDisconnect = false;
};

} // namespace tandrel
