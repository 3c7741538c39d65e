#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>

class QQmlEngine;

namespace tandrel {

// The app's window scenes by identifier, one window each: opening a scene that is open brings its
// window forward; a closed window is gone, so the next opening builds it afresh.
class WindowRouter : public QObject {
    Q_OBJECT
public:
    // Runs the step after the delay; tests run it at once.
    using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

    // "main", "welcome", "connect", "settings".
    static const QStringList& scenes();
    // The settings window can come up behind the window that asked for it while the app is still
    // becoming active, so it is brought forward now and twice more as that settles.
    static const std::vector<std::chrono::milliseconds>& raiseSettingsAt();

    // Builds windows in the engine, which must outlive the router.
    explicit WindowRouter(QQmlEngine& engine, Schedule schedule = {}, QObject* parent = nullptr);
    ~WindowRouter() override;

    // The scene's window, shown and in front; null for a scene that is not one of ours or whose
    // window could not be built (the reason goes to the log).
    QQuickWindow* open(const QString& scene);
    // Closes the scene's window, as its close button does; nothing when it is not open.
    void dismiss(const QString& scene);
    // The open window of the scene, or null.
    QQuickWindow* window(const QString& scene) const;
    void openSettings();
    // Brings the app forward (raises and activates its shown windows); tests watch it instead.
    void activateApp() const;
    void setActivation(std::function<void()> activation) { m_activation = std::move(activation); }
    // Every open window gone; before the environment they read is.
    void closeAll();
    // Activates the app and brings forward every window whose object name holds "settings", in any
    // case, at each time of raiseSettingsAt.
    void raiseSettingsWindow();

signals:
    void built(const QString& scene, QQuickWindow* window);

private:
    QQmlEngine& m_engine;
    Schedule m_schedule;
    std::function<void()> m_activation;
    std::map<QString, QPointer<QQuickWindow>> m_windows;
};

} // namespace tandrel
