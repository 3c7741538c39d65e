#include "DeviceBridge/Async/Worker.h"
#include "Platform/AutostartEntry.h"
#include "Platform/DesktopEntry.h"
#include "Platform/LinkInbox.h"
#include "Platform/OpenSSLCleanup.h"
#include "Platform/StopSignals.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/HostSystemEvents.h"
#include "Tandrel/Connect/ConnectFlow.h"
#include "Tandrel/Kit/ActivateApp.h"
#include "Tandrel/Kit/Dialogs.h"
#include "Tandrel/Kit/PasswordExportPicker.h"
#include "Tandrel/Windows/AppEnvironment.h"
#include "Tandrel/Windows/LaunchPolicy.h"
#include "Tandrel/Windows/StatusItem.h"
#include "Tandrel/Windows/StatusMenu.h"
#include "Tandrel/Windows/WindowRouter.h"
#include "TandrelDesign/TandrelFont.h"

#include <QApplication>
#include <QFileInfo>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTimer>

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(TandrelWindowsPlugin)
Q_IMPORT_QML_PLUGIN(TandrelDesignPlugin)

using namespace tandrel;

namespace {

// What a start asks for: whether the login item started it, and a link to open.
struct Start {
    bool loginItem = false;
    QUrl link;
};

Start startOf(const QStringList& arguments)
{
    Start start;
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--login-item"))
            start.loginItem = true;
        else if (!argument.startsWith(QLatin1String("--")) && start.link.isEmpty())
            start.link = QUrl(argument, QUrl::TolerantMode);
    }
    return start;
}

// Claims the app's scheme for this program with an entry of its own, unless the person has one.
void claimScheme(const AppInfo& info)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/")
        + info.identifier() + QStringLiteral(".desktop");
    if (QFileInfo::exists(path))
        return;
    try {
        DesktopEntry::writeApplication(path, info.displayName(),
            { DesktopEntry::execArgument(QCoreApplication::applicationFilePath()), QStringLiteral("%u") },
            { QStringLiteral("MimeType=x-scheme-handler/") + ConnectFlow::appScheme + u';' });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tandrel: %s links cannot reach this program: %s\n", qPrintable(ConnectFlow::appScheme), error.what());
    }
}

} // namespace

// The menu-bar app: the app's model with its windows and its status item. Widgets, since the status
// item and the file dialogs are widgets here.
int main(int argc, char** argv)
{
    skipOpenSSLCleanupAtExit();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandrel"));
    // The menu-bar app stays when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    AppInfo info;
    try {
        info = AppInfo::read(AppInfo::path());
    } catch (const AppInfo::FileError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.sentence()));
        return 1;
    }
    const Start start = startOf(QCoreApplication::arguments());
    // One copy runs: a later start hands its link (none means "show yourself") to it and ends.
    if (LinkInbox::forward(info.identifier(), start.link))
        return 0;
    LinkInbox inbox(info.identifier());
    if (!inbox.listen())
        std::fprintf(stderr, "tandrel: links opened while it runs cannot reach this copy\n");

    TandrelFont::registerFonts();
    QGuiApplication::setApplicationDisplayName(info.displayName());
    claimScheme(info);

    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::received, &app, [] { QCoreApplication::exit(0); });

    HostSystemEvents events;
    AppModel::Environment environment = AppModel::ofThisProcess(info, events);
    environment.loginItems = std::make_shared<AutostartEntry>(AutostartEntry::folderOfThisProcess(),
        AutostartEntry::Entry { info.identifier() + QStringLiteral(".desktop"), info.displayName(),
            QCoreApplication::applicationFilePath(), { QStringLiteral("--login-item") } });
    environment.exports = std::make_shared<PasswordExportPicker>(std::make_shared<WidgetDialogs>(), [] { activateApp(); });
    AppModel model(std::move(environment));
    model.start();

    int status = 0;
    {
        QQmlEngine engine;
        WindowRouter router(engine);
        AppEnvironment windows(model, router);
        AppEnvironment::attach(engine, windows);
        StatusMenu menu(windows);
        QObject::connect(&menu, &StatusMenu::quitRequested, &app, [] { QCoreApplication::exit(0); });
        const StatusItem item(menu);

        QObject::connect(&inbox, &LinkInbox::received, &model, [&](const QUrl& url) {
            if (url.isEmpty())
                LaunchPolicy::reopen(windows);
            else
                model.openURL(url);
        });
        LaunchPolicy::launch(windows, start.loginItem, [&app](std::chrono::milliseconds delay, std::function<void()> step) {
            QTimer::singleShot(delay, &app, std::move(step));
        });
        if (!start.link.isEmpty())
            model.openURL(start.link);
        status = app.exec();
        router.closeAll();
    }
    // A write still on its way gets a moment to finish.
    Async::workers().waitForDone(2000);
    return status;
}
