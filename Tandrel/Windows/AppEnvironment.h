#pragma once

#include "Tandrel/Kit/SettingsTab.h"
#include "Tandrel/Settings/MacSettings.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace tandrel {

class AppModel;
class AppleAppIcons;
class Dialogs;
class WindowRouter;

// What every window of an engine reads: the one application model, the scenes and the app's
// activation. QML sees it as the singleton AppEnvironment of the engine it was attached to.
class AppEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString appDisplayName READ appDisplayName CONSTANT)
    // The capability switches as stored; every switch of the windows reads its position here.
    Q_PROPERTY(tandrel::MacSettings* settings READ settings CONSTANT)
    // By a switch's short name, the sentence its row shows after its last flip could not be asked
    // for on this machine; absent otherwise.
    Q_PROPERTY(QVariantMap switchNotices READ switchNotices NOTIFY switchNoticesChanged)
public:
    AppEnvironment(AppModel& model, WindowRouter& router, QObject* parent = nullptr);
    ~AppEnvironment() override;

    // Makes the environment the engine's AppEnvironment and serves the app icons; before the first
    // component that reads it. The environment outlives the engine's windows.
    static void attach(QQmlEngine& engine, AppEnvironment& environment);
    static AppEnvironment* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    AppModel& model() const { return m_model; }
    WindowRouter& router() const { return m_router; }
    // The installed Apple apps' icons, read once for this environment's windows.
    AppleAppIcons& appIcons() const { return *m_appIcons; }
    // The system's panels and alerts; the widgets' unless others were set.
    Dialogs& dialogs() const { return *m_dialogs; }
    void setDialogs(std::shared_ptr<Dialogs> dialogs);
    QString appDisplayName() const;
    MacSettings* settings() const;

    // Runs `read` in the context after each write of the defaults key, whoever wrote it.
    QMetaObject::Connection followDefault(const QString& key, QObject* context, std::function<void()> read) const;

    // Brings the app forward, through the router.
    Q_INVOKABLE void activateApp() const;

    // The switch action of every capability switch, by the switch's short name ("appControl",
    // "keychain", ...); an unknown name changes nothing.
    Q_INVOKABLE void applySwitch(const QString& name, bool on);
    void applySwitch(MacSettings::Switch which, bool on);
    QVariantMap switchNotices() const { return m_switchNotices; }

    // Stores the tab the settings window shows, opens it and brings it forward.
    void openSettings(SettingsTab tab);
    // A scene by its identifier, raised when it is open.
    Q_INVOKABLE void openWindow(const QString& scene);
    // "accessibility", "screenCapture", "automation" or "allFiles"; any other name opens nothing.
    Q_INVOKABLE void openPrivacySettings(const QString& pane);

signals:
    void switchNoticesChanged();

private:
    void setSwitchNotice(const QString& name, const QString& text);

    AppModel& m_model;
    WindowRouter& m_router;
    std::shared_ptr<Dialogs> m_dialogs;
    std::unique_ptr<AppleAppIcons> m_appIcons;
    QVariantMap m_switchNotices;
};

} // namespace tandrel
