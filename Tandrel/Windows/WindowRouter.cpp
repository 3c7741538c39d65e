/*
 * Keeps at most one live window per scene in a map of guarded pointers that turn null when a
 * window is deleted. open builds a missing window from a one-line QML document, announces it with
 * built and brings it forward. Closing, by the user or through dismiss, leads to a deferred
 * deletion, while closeAll deletes directly. raiseSettingsWindow stands apart from the map: it
 * searches the application's top-level windows by object name.
 */
#include "Tandrel/Windows/WindowRouter.h"

#include "Tandrel/Kit/ActivateApp.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

namespace tandrel {

namespace {

// Each scene's window is the module's component of this name.
const std::map<QString, QString>& sceneTypes()
{
    static const std::map<QString, QString> types {
        { QStringLiteral("main"), QStringLiteral("MainWindow") },
        { QStringLiteral("welcome"), QStringLiteral("WelcomeWindow") },
        { QStringLiteral("connect"), QStringLiteral("ConnectWindow") },
        { QStringLiteral("settings"), QStringLiteral("SettingsWindow") },
    };
    return types;
}

// Showing comes first, as a hidden window can be neither raised nor activated.
void bringForward(QWindow& window)
{
    window.show();
    window.raise();
    window.requestActivate();
}

} // namespace

const QStringList& WindowRouter::scenes()
{
    static const QStringList names { QStringLiteral("main"), QStringLiteral("welcome"), QStringLiteral("connect"),
        QStringLiteral("settings") };
    return names;
}

const std::vector<std::chrono::milliseconds>& WindowRouter::raiseSettingsAt()
{
    using namespace std::chrono_literals;
    static const std::vector<std::chrono::milliseconds> times { 0ms, 120ms, 450ms };
    return times;
}

WindowRouter::WindowRouter(QQmlEngine& engine, Schedule schedule, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_schedule(std::move(schedule))
    , m_activation(&tandrel::activateApp)
{
    // With the router as the timer's context, steps still pending when it is destroyed do not run.
    if (!m_schedule) {
        m_schedule = [this](std::chrono::milliseconds delay, std::function<void()> step) {
            QTimer::singleShot(delay, this, std::move(step));
        };
    }
}

WindowRouter::~WindowRouter()
{
    closeAll();
}

void WindowRouter::closeAll()
{
    // Deleted here and now, without waiting for the event loop as a close would; a window already
    // gone is a null pointer, which delete ignores.
    for (auto& [scene, window] : m_windows)
        delete window.data();
    m_windows.clear();
}

QQuickWindow* WindowRouter::open(const QString& scene)
{
    if (QQuickWindow* open = window(scene)) {
        bringForward(*open);
        return open;
    }
    const auto type = sceneTypes().find(scene);
    if (type == sceneTypes().end())
        return nullptr;
    QQmlComponent component(&m_engine);
    // For "main" the document is "import TandrelWindows", then "MainWindow {}".
    component.setData(QStringLiteral("import TandrelWindows\n%1 {}\n").arg(type->second).toUtf8(), QUrl());
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    // Null both when creation failed and when the component's root is not a window.
    if (!window) {
        qWarning("WindowRouter: the %s window could not be built: %s", qPrintable(scene),
            qPrintable(component.errorString()));
        return nullptr;
    }
    // Keeps the engine's garbage collector from deleting a window the router still hands out.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    // A closed scene is built afresh next time, its view state gone. (By name: the close event's
    // type is private to Qt Quick.)
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), window, SLOT(deleteLater()));
    m_windows[scene] = window;
    // Emitted before the window is shown, so directly connected listeners can still prepare it.
    emit built(scene, window);
    bringForward(*window);
    return window;
}

QQuickWindow* WindowRouter::window(const QString& scene) const
{
    const auto found = m_windows.find(scene);
    // The entry of a closed window stays in the map with a null pointer, so a found entry can also
    // answer null.
    return found == m_windows.end() ? nullptr : found->second.data();
}

void WindowRouter::dismiss(const QString& scene)
{
    if (QQuickWindow* open = window(scene))
        open->close();
}

void WindowRouter::openSettings()
{
    open(QStringLiteral("settings"));
}

void WindowRouter::activateApp() const
{
    m_activation();
}

void WindowRouter::raiseSettingsWindow()
{
    for (std::chrono::milliseconds at : raiseSettingsAt()) {
        m_schedule(at, [this] {
            activateApp();
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                // Hidden windows are passed over, so this does not bring up a settings window that
                // is not on screen.
                if (window->isVisible() && window->objectName().contains(QLatin1String("settings"), Qt::CaseInsensitive)) {
                    window->raise();
                    window->requestActivate();
                }
            }
        });
    }
}

} // namespace tandrel
