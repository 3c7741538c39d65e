#include "DeviceBridge/Async/Worker.h"
#include "Platform/OpenSSLCleanup.h"
#include "Platform/StopSignals.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/HostSystemEvents.h"
#include "Tandrel/Windows/AppEnvironment.h"
#include "Tandrel/Windows/WindowRouter.h"
#include "TandrelDesign/TandrelFont.h"

#include <QApplication>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(TandrelWindowsPlugin)
Q_IMPORT_QML_PLUGIN(TandrelDesignPlugin)

using namespace tandrel;

// The menu-bar app: the app's model with its windows. Widgets, since the status item and the file
// dialogs are widgets here.
int main(int argc, char** argv)
{
    skipOpenSSLCleanupAtExit();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandrel"));
    // The menu-bar app stays when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    TandrelFont::registerFonts();

    AppInfo info;
    try {
        info = AppInfo::read(AppInfo::path());
    } catch (const AppInfo::FileError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.sentence()));
        return 1;
    }
    QGuiApplication::setApplicationDisplayName(info.displayName());

    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::received, &app, [] { QCoreApplication::exit(0); });

    HostSystemEvents events;
    AppModel model(AppModel::ofThisProcess(std::move(info), events));
    model.start();

    int status = 0;
    {
        QQmlEngine engine;
        WindowRouter router(engine);
        AppEnvironment environment(model, router);
        AppEnvironment::attach(engine, environment);
        if (!router.open(QStringLiteral("main")))
            return 1;
        status = app.exec();
        router.closeAll();
    }
    // A write still on its way gets a moment to finish.
    Async::workers().waitForDone(2000);
    return status;
}
