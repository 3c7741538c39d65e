/*
 * Starts the helper as a single running copy per identifier. The command line is checked first,
 * then the information list is read, because the identifier in it decides which running copy a URL
 * is offered to. If no copy takes the URL, this process gathers its settings, folders and services
 * into one environment, listens for links and runs the event loop until it is told to stop. A URL
 * handed over ends the process with 0, and each failure before the loop has its own exit code.
 */
#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Cloud/BrandConfig.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/AppInfo.h"
#include "Platform/DesktopUrlOpener.h"
#include "Platform/LinkInbox.h"
#include "Platform/OpenSSLCleanup.h"
#include "Platform/SettingsDefaults.h"
#include "Platform/StandInHome.h"
#include "Platform/StopSignals.h"
#include "TandrelHome/DesktopHelperHost.h"
#include "TandrelHome/HelperProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int failed = 1;
constexpr int notConfigured = 2;
constexpr int badCommandLine = 64;

// Needs the QCoreApplication to exist, since the fallback path is built from the executable's
// folder. A variable that is set but empty counts as unset.
QString infoPath()
{
    const QString named = qEnvironmentVariable("TANDREL_HOME_INFO");
    if (!named.isEmpty())
        return named;
    return QCoreApplication::applicationDirPath() + u"/HomeInfo.json"_s;
}

} // namespace

// tandrel-home-helper [URL]: hands the URL to the copy that runs, or becomes that copy.
int main(int argc, char** argv)
{
    skipOpenSSLCleanupAtExit();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    // A leading dash is refused even for a single argument, so `--help` prints the usage and exits
    // with 64 instead of being forwarded as a URL.
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments.first().startsWith(u'-'))) {
        HelperProgram::say(u"Usage: tandrel-home-helper [URL]"_s);
        return badCommandLine;
    }
    const QUrl url = arguments.isEmpty() ? QUrl() : QUrl(arguments.first(), QUrl::TolerantMode);

    AppInfo info;
    try {
        info = AppInfo::read(infoPath());
    } catch (const AppInfo::FileError& error) {
        HelperProgram::say(error.sentence());
        return notConfigured;
    }
    const QString identifier = info.identifier();
    // The helper's folders and defaults are named for its identifier, apart from the Mac app's.
    QCoreApplication::setApplicationName(identifier);
    // Comes before the connector address is checked, so a launch that only passes on a link
    // succeeds without one.
    if (LinkInbox::forward(identifier, url))
        return 0;

    const std::optional<BrandConfig> brand = BrandConfig::fromInfo(info.members());
    if (!brand) {
        HelperProgram::say(u"No connector address is configured: the information list "_s + infoPath()
            + u" names no https \"BridgeConnectorURL\", so there is no service to connect to."_s);
        return notConfigured;
    }

    HelperProgram::Environment environment;
    environment.info = info;
    environment.serviceURL = brand->connectorURL;
    environment.keychain = Keychain::platform();
    // Qt ends this location and AppDataLocation below with the application name, so both must be
    // read after setApplicationName.
    environment.defaults = std::make_shared<SettingsDefaults>(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(identifier + u".conf"_s));
    environment.transport = std::make_shared<NetworkTransport>();
    environment.opener = std::make_shared<DesktopUrlOpener>();
    environment.supportFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    environment.homePath = StandInHome::path();
    environment.program = QCoreApplication::applicationFilePath();
    environment.autostartFolder = DesktopHelperHost::autostartFolderOfThisProcess();

    HelperProgram program(std::move(environment));
    if (!program.listen()) {
        // Another copy started meanwhile, or there is no private place for the socket.
        if (LinkInbox::forward(identifier, url))
            return 0;
        HelperProgram::say(u"Tandrel Home can't take links: no private folder for its socket."_s);
        return failed;
    }
    StopSignals stopSignals;
    // Ends the event loop rather than the process, so the wait below and the destructors still
    // run.
    QObject::connect(&stopSignals, &StopSignals::received, &app, [] { QCoreApplication::exit(0); });
    program.start(url);
    const int status = app.exec();
    // Gives work still on the workers up to two seconds to finish while `program` and `app` exist;
    // both are destroyed on return.
    Async::workers().waitForDone(2000);
    return status;
}
