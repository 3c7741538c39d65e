#pragma once

#include "DeviceBridge/Async/CancellationToken.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace tandrel {

class MacPermissions;

// The permission rows over the model's MacPermissions: each row's state by its name ("notAsked",
// "asking", "allowed", "denied", "asked"), the rows' requests, and the refresh once a second while
// the rows are shown.
class MacPermissionRowsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString accessibility READ accessibility NOTIFY statesChanged)
    Q_PROPERTY(QString localNetwork READ localNetwork NOTIFY statesChanged)
    Q_PROPERTY(QString automation READ automation NOTIFY statesChanged)
    // What the last Automation request could not ask; empty for nothing.
    Q_PROPERTY(QString automationNote READ automationNote NOTIFY statesChanged)
public:
    static constexpr std::chrono::milliseconds refreshEvery { 1000 };

    using QObject::QObject;
    ~MacPermissionRowsModel() override;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    QString accessibility() const;
    QString localNetwork() const;
    QString automation() const;
    QString automationNote() const;

    Q_INVOKABLE void askAccessibility();
    Q_INVOKABLE void askLocalNetwork();
    Q_INVOKABLE void requestAutomation();

signals:
    void environmentChanged();
    void shownChanged();
    void statesChanged();

private:
    MacPermissions* permissions() const;
    void follow();

    QPointer<AppEnvironment> m_environment;
    bool m_shown = false;
    // Raised when the rows leave the screen; the refresh loop ends at it.
    CancellationToken m_refreshing;
    std::vector<QMetaObject::Connection> m_following;
};

} // namespace tandrel
