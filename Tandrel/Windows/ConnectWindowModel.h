#pragma once

#include "DeviceBridge/Cloud/ConnectRequest.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tandrel {

struct ConnectOutcome;

// The connect window: the request of the last connect link, its sheet while it waits, the result
// once approved. Its steps are bound to this model, so a window closed while the passkey sheet waits
// is never touched when the sheet ends.
class ConnectWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // "loading", "waiting", "gone", "failed" (nothing to show but the notice) or "connected".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString client READ client NOTIFY changed)
    Q_PROPERTY(QString account READ account NOTIFY changed)
    Q_PROPERTY(QStringList scopes READ scopes NOTIFY changed)
    // A whole number, or undefined.
    Q_PROPERTY(QVariant match READ match NOTIFY changed)
    // A text, or undefined.
    Q_PROPERTY(QVariant origin READ origin NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Empty for none.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool deviceOnly READ deviceOnly NOTIFY changed)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
public:
    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);

    QString phase() const { return m_phase; }
    QString client() const;
    QString account() const { return m_account; }
    QStringList scopes() const;
    QVariant match() const;
    QVariant origin() const;
    bool busy() const { return m_busy; }
    QString notice() const { return m_notice; }
    bool deviceOnly() const;
    QString deviceName() const;

    Q_INVOKABLE void approve();
    Q_INVOKABLE void decline();

signals:
    void environmentChanged();
    void changed();
    // The flow is over: the window closes.
    void finished();

private:
    void load(const QString& id);
    void show(const ConnectOutcome& outcome);

    QPointer<AppEnvironment> m_environment;
    QMetaObject::Connection m_following;
    QString m_id;
    QString m_phase = QStringLiteral("loading");
    std::optional<ConnectRequest> m_request;
    QString m_account;
    bool m_busy = false;
    QString m_notice;
    bool m_deviceOnly = false;
    QString m_deviceName;
};

} // namespace tandrel
