#pragma once

#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tandrel {

class LoginItem;
class Updates;

// The settings window's General tab: opening at login, the updates section and the connection's
// last error, read from the model's login item, updater and bridge. It holds no state of its own.
class GeneralPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(bool loginOn READ loginOn NOTIFY loginChanged)
    // The login item waits for approval or has an error.
    Q_PROPERTY(bool showsLoginItemsButton READ showsLoginItemsButton NOTIFY loginChanged)
    Q_PROPERTY(QString loginError READ loginError NOTIFY loginChanged)
    Q_PROPERTY(QString updatesHelp READ updatesHelp NOTIFY updatesChanged)
    // "check" (the Check Now button), "link" (Get the Latest Version) or "none".
    Q_PROPERTY(QString updatesControl READ updatesControl NOTIFY updatesChanged)
    Q_PROPERTY(bool checkEnabled READ checkEnabled NOTIFY updatesChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY updatesChanged)
    // Empty: no status row.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY updatesChanged)
    Q_PROPERTY(QString bridgeError READ bridgeError NOTIFY bridgeErrorChanged)
public:
    using Clock = std::function<QDateTime()>;

    explicit GeneralPaneModel(QObject* parent = nullptr);

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);

    bool loginOn() const;
    bool showsLoginItemsButton() const;
    QString loginError() const;
    QString updatesHelp() const;
    QString updatesControl() const;
    bool checkEnabled() const;
    bool checking() const;
    QString statusLine() const;
    QString bridgeError() const;

    // The moment the last check is said relative to; tests fix it.
    void setClock(Clock now) { m_now = std::move(now); }

    Q_INVOKABLE void setLoginOn(bool on);
    Q_INVOKABLE void openLoginItems();
    Q_INVOKABLE void openLatestVersion();
    // A check the person asked for: marked as theirs, shown as checking, the app brought forward,
    // the updater asked, and the settings window raised over the updater's own window.
    Q_INVOKABLE void checkNow();

signals:
    void environmentChanged();
    void loginChanged();
    void updatesChanged();
    void bridgeErrorChanged();

private:
    LoginItem* loginItem() const;
    Updates* updates() const;

    QPointer<AppEnvironment> m_environment;
    std::vector<QMetaObject::Connection> m_following;
    Clock m_now;
};

} // namespace tandrel
