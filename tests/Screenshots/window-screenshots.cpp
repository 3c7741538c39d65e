/*
 * Opens the app's windows in a test harness and saves each as a PNG, once light and once dark. One
 * pass first draws a fresh setup, with its welcome, connection and settings windows, then starts a
 * second harness with setup marked done and walks the main window through its panes. A window that
 * fails to open or save is reported and remembered while the run goes on, and the exit status
 * tells at the end whether anything was missed.
 */
#include "MacKit/Navigation/PaneMap.h"
#include "Platform/OpenSSLCleanup.h"
#include "Tandrel/Windows/MainWindowModel.h"
#include "TandrelDesign/Appearance.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>

// Statically linked QML plugins have to be imported by name, or their types are not registered
// with the engine.
Q_IMPORT_QML_PLUGIN(TandrelWindowsPlugin)
Q_IMPORT_QML_PLUGIN(TandrelDesignPlugin)

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The sizes every window is drawn at: the one it opens with, and for the main window its smallest.
struct Size {
    // Becomes the end of the file name; an empty name adds nothing.
    const char* name;
    // An empty size leaves the window as it opened.
    QSize size;
};

// Saves pictures under names that carry the current appearance, so setAppearance must come before
// the first take. A failure sets a flag that is never cleared.
class Shots {
public:
    explicit Shots(QDir folder) : m_folder(std::move(folder)) { }

    void take(QQuickWindow* window, const QString& name, const std::vector<Size>& sizes)
    {
        // Callers pass on null from a window that did not open; it is recorded here, so they need
        // no check of their own.
        if (!window) {
            std::fprintf(stderr, "window-screenshots: %s did not open\n", qPrintable(name));
            m_failed = true;
            return;
        }
        for (const Size& size : sizes) {
            if (!size.size.isEmpty())
                window->resize(size.size);
            WindowHarness::wait(400); // appearing views finish fading in
            // For example welcome-light.png for a window at its own size, and
            // main-finish-setup-dark-860x560.png for a named one.
            const QString file = m_folder.filePath(QStringLiteral("%1-%2%3.png").arg(name, m_appearance,
                size.name[0] ? QStringLiteral("-") + QLatin1String(size.name) : QString()));
            if (!WindowHarness::grab(window).save(file)) {
                std::fprintf(stderr, "window-screenshots: could not write %s\n", qPrintable(file));
                m_failed = true;
            } else {
                std::printf("%s\n", qPrintable(file));
            }
        }
    }
    void setAppearance(bool dark)
    {
        Appearance::instance()->setDark(dark);
        m_appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
    }
    bool failed() const { return m_failed; }

private:
    QDir m_folder;
    QString m_appearance;
    bool m_failed = false;
};

// The first harness lives in a block of its own, so it is gone before the second, with its
// different settings, is built.
void drawAll(Shots& shots)
{
    const std::vector<Size> opened { { "", {} } };
    const std::vector<Size> mainSizes { { "940x660", { 940, 660 } }, { "860x560", { 860, 560 } } };
    {
        WindowHarness harness;
        shots.take(harness.open("main"), "main-finish-setup", mainSizes);
        shots.take(harness.open("welcome"), "welcome", opened);
        harness.model().openURL(QUrl(QStringLiteral("tandrelmac://connect#Ab0-_cdEFghIJklMNopQRs")));
        // The link opens the window by way of the event loop, so the picture has to wait until the
        // router knows it.
        WindowHarness::waitFor([&] { return harness.router().window("connect") != nullptr; });
        shots.take(harness.open("connect"), "connect-failed", opened);
        for (const char* tab : { "general", "connection" }) {
            // The tab is stored before the window opens, and the window is closed after its
            // picture, so the next tab starts from a new opening.
            harness.defaults().setValue("settings.tab", tab);
            QQuickWindow* settings = harness.open("settings");
            shots.take(settings, QStringLiteral("settings-") + tab, opened);
            if (settings)
                settings->close();
            WindowHarness::wait(0);
        }
    }
    WindowHarness::Options options;
    options.activity = WindowHarness::activityFile(12, QDateTime::currentDateTime());
    WindowHarness harness(options);
    // Set before the main window opens, so that it starts past the setup.
    harness.defaults().setValue("onboarding.done", true);
    harness.defaults().setValue("td.capture.deviceName", "Studio");
    QQuickWindow* window = harness.open("main");
    // Stays null when the window did not open; the loop below still runs and reports each pane as
    // missed.
    auto* navigation = window ? window->property("navigation").value<MainWindowModel*>() : nullptr;
    for (const PaneMap::Destination destination : PaneMap::allDestinations()) {
        if (navigation)
            navigation->go(destination);
        shots.take(window, QStringLiteral("main-") + PaneMap::rawValue(destination), mainSizes);
    }
    // The script editor's sheet over the Scripts pane, for a new script.
    if (navigation)
        navigation->go(PaneMap::Destination::scripts);
    QQuickItem* scripts = window ? WindowHarness::find(window, "ScriptsPane") : nullptr;
    QObject* library = scripts ? scripts->property("model").value<QObject*>() : nullptr;
    // The method is called by name and gives false if it cannot be invoked. When any step fails,
    // null is handed to take so that the missing picture counts as a failure under its own name.
    if (library && QMetaObject::invokeMethod(library, "newScript")
        && WindowHarness::waitFor([&] { return WindowHarness::find(window, "ScriptEditor") != nullptr; }))
        shots.take(window, QStringLiteral("main-scripts-editor"), mainSizes);
    else
        shots.take(nullptr, QStringLiteral("main-scripts-editor"), mainSizes);
}

} // namespace

// Draws every window of the app, light and dark, at the sizes it opens with (the main window at its
// default and its smallest size, on each pane), as PNG files into the folder given.
int main(int argc, char** argv)
{
    tandrel::skipOpenSSLCleanupAtExit();
    // These are defaults only, so a caller can choose another platform or backend. They must be
    // set before the application object, which reads the platform when it is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TandrelWindowScreenshots"));
    // Checked after the application object, which removes the options meant for Qt from the
    // arguments. Wrong usage exits with 2, other failures with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-screenshots FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // Makes missing parent folders too, and succeeds when the folder is already there.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "window-screenshots: cannot make %s\n", argv[1]);
        return 1;
    }
    Shots shots(folder);
    for (const bool dark : { false, true }) {
        shots.setAppearance(dark);
        drawAll(shots);
    }
    // _Exit need not flush the standard streams, so file names still buffered could be lost
    // without this.
    std::fflush(stdout);
    std::fflush(stderr);
    // Qt Quick's caches live until the libraries unload; nothing is checked for leaks here.
    std::_Exit(shots.failed() ? EXIT_FAILURE : EXIT_SUCCESS);
}
