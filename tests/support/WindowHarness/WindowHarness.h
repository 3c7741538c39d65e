#pragma once

#include "Platform/Keychain.h"
#include "Platform/MemoryUrlOpener.h"
#include "Platform/Workspace.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/SystemEvents.h"
#include "Tandrel/Windows/AppEnvironment.h"
#include "Tandrel/Windows/WindowRouter.h"
#include "support/WindowHarness/FakeDialogs.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tandrel::test {

// The app's windows over an application model built on the platform's doubles in a temporary
// folder: in-memory keychain and defaults, an opener that records, panels and alerts that answer as
// told (the Passwords export picker's among them, with a Trash in the folder), and a workspace of
// the test's choosing. Finds items by object name, clicks and types through real input events, waits for
// conditions, and reads pixels of a grab at points relative to an item.
class WindowHarness {
public:
    struct Options {
        // By default a desktop of no apps in the temporary folder.
        std::shared_ptr<Workspace> workspace;
        // The settings window's raising, at once in tests; each delay is recorded.
        bool runScheduledAtOnce = true;
        // By default an empty keychain in memory.
        std::shared_ptr<Keychain> keychain;
        // The person's confirmation; by default nobody can give it.
        LocalAuthentication authentication;
        // Added to the information list (a connector address, say).
        JSONObject info;
        // Changes the model's environment before the model is built: a service, a keychain, a login
        // item, an updater, the permissions' answers and waits.
        std::function<void(AppModel::Environment&)> adjust;
        // The outside programs' paths in place of their defaults; none makes one missing.
        std::map<QString, std::optional<QString>> programs;
        // The activity log's file as the model finds it at its start; none by default.
        QByteArray activity;
    };

    // A Mac that holds a device token for a service address, so the bridge starts paired; nothing is
    // asked of the service until the model is started.
    static Options pairedOptions();

    WindowHarness();
    explicit WindowHarness(Options options);
    ~WindowHarness();

    AppModel& model() { return *m_model; }
    Defaults& defaults() { return m_model->defaults(); }
    AppEnvironment& environment() { return *m_environment; }
    WindowRouter& router() { return *m_router; }
    QQmlEngine& engine() { return m_engine; }
    MemoryUrlOpener& opener() { return *m_opener; }
    FakeDialogs& dialogs() { return *m_dialogs; }
    // The Trash the export picker moves files to.
    QString trash() const { return m_folder.filePath(QStringLiteral("Trash")); }
    QString folder() const { return m_folder.path(); }
    // Every delay the router asked to run a step after, in order.
    const std::vector<std::chrono::milliseconds>& scheduled() const { return m_scheduled; }
    // How often the windows asked to bring the app forward.
    int activations() const { return m_activations; }
    void onActivation(std::function<void()> watch) { m_onActivation = std::move(watch); }

    // A scene through the router, drawn once.
    QQuickWindow* open(const QString& scene);
    // A component from QML text (QtQuick, TandrelDesign and TandrelWindows imported) in a window of
    // its own; null when it did not build, with the reason in errors().
    QQuickItem* load(const QString& qml, int width, int height);
    QString errors() const { return m_errors; }

    // A descendant by object name through the visual tree (popups included), or null.
    static QQuickItem* find(QQuickItem* within, const QString& objectName);
    static QQuickItem* find(QQuickWindow* window, const QString& objectName);
    // Every visible descendant of that name.
    static std::vector<QQuickItem*> findAll(QQuickItem* within, const QString& objectName);

    // A press and release of the left button at the item's centre.
    static void click(QQuickItem* item);
    // Focuses the item and types the text, key by key.
    static void type(QQuickItem* item, const QString& text);
    // Lets events run until the condition holds; false when it did not within the time.
    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 3000);
    // Lets events run for a while.
    static void wait(int milliseconds);
    // The pixel of a fresh grab of the item's window at a point in the item's coordinates.
    static QRgb pixel(QQuickItem* item, QPointF at);
    static QImage grab(QQuickWindow* window);

    // An activity log file of `count` entries of the kind "action", newest first, one a minute back
    // from `newest`: a full log without writing it once per entry.
    static QByteArray activityFile(int count, const QDateTime& newest);

private:
    QTemporaryDir m_folder;
    SystemEvents m_events;
    std::shared_ptr<MemoryUrlOpener> m_opener;
    std::shared_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<AppModel> m_model;
    QQmlEngine m_engine;
    std::unique_ptr<WindowRouter> m_router;
    std::unique_ptr<AppEnvironment> m_environment;
    std::vector<std::unique_ptr<QQuickWindow>> m_loadWindows;
    std::vector<std::unique_ptr<QObject>> m_loaded;
    std::vector<std::chrono::milliseconds> m_scheduled;
    std::function<void()> m_onActivation;
    int m_activations = 0;
    QString m_errors;
};

} // namespace tandrel::test
