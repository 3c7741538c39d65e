/*
 * Runs the app model as a console program. start() launches run(), which checks the switch names,
 * reads the information file, builds the model, turns on switches, pairs if asked and then returns
 * with the link left running. Returning from run() does not end the program: only finish() does,
 * by emitting finished() once with an exit status. After start-up the end comes from stop() or
 * from the state handler set in watch(). The steps are ordered so that a mistake in the command
 * line or the file is reported before a model exists.
 */
#include "Tandrel/Headless/HeadlessDevice.h"

#include "DeviceBridge/Cloud/BrandConfig.h"
#include "DeviceBridge/Model/AppInfo.h"
#include "Platform/LinkInbox.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Bridge/HostSystemEvents.h"
#include "Tandrel/Home/HomeHelperSwitch.h"
#include "Tandrel/Settings/CaptureName.h"
#include "Tandrel/Texts/UserMessage.h"

#include <QPointer>
#include <QSysInfo>

#include <cstdio>

namespace tandrel {

namespace {

// The text is passed as an argument to "%s", so a percent sign in a name or an error is printed as
// it is. The flush lets whoever reads the stream see the line at once.
void say(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

const QString pairFirst = QStringLiteral("Pair it with a code from your AI agent: tandrel-headless --pair CODE.");
// The Apple Home switch, turned on once the device is paired.
const QString homeSwitch = QStringLiteral("home");

// The Apple services the command line may name: those with a switch of their own on the Mac.
std::optional<AppleService> serviceNamed(const QString& name)
{
    // Only services with a switch of their own are searched, so the wire name of another service
    // gives nullopt and is refused as unknown.
    for (AppleService service : AppleServices::macSwitchCases()) {
        if (toWire(service) == name)
            return service;
    }
    return std::nullopt;
}

// Used for the error text alone. The names after the services are written out by hand, while run()
// accepts whatever MacSettings::fromName() knows, so a new setting has to be added here to be
// listed.
QStringList switchNames()
{
    QStringList names;
    for (AppleService service : AppleServices::macSwitchCases())
        names << toWire(service);
    names << QStringLiteral("appControl") << QStringLiteral("agentScripts") << QStringLiteral("keychain")
          << QStringLiteral("terminal") << QStringLiteral("canApprove") << homeSwitch;
    return names;
}

// The information file, with the keys this program cannot start without.
AppInfo readInfo(const QString& path)
{
    AppInfo info = AppInfo::read(path);
    const auto names = [&info](const char* key) {
        const auto found = info.members().find(QString::fromLatin1(key));
        return found != info.members().end() && found->second.string();
    };
    // Either name is enough; the file is refused only when both are missing or not strings.
    if (!names("CFBundleName") && !names("CFBundleDisplayName"))
        throw AppInfo::FileError(QStringLiteral("The information file %1 names no \"CFBundleName\", the app's name "
                                                "that the service and the activity log show. Add it, as the README shows.")
                                     .arg(path));
    if (!BrandConfig::fromInfo(info.members()))
        throw AppInfo::FileError(QStringLiteral("No connector address is configured: the information list %1 names no https "
                                                "\"BridgeConnectorURL\", so there is no service to connect to. Set TANDREL_INFO to "
                                                "an information file that names one.")
                                     .arg(path));
    return info;
}

} // namespace

HeadlessDevice::HeadlessDevice(HeadlessOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

HeadlessDevice::~HeadlessDevice() = default;

void HeadlessDevice::start()
{
    // The lambda captures nothing and takes the pointer as a parameter, which is copied into the
    // coroutine frame; a capture would die with the temporary lambda. The returned task is dropped
    // on purpose: a QCoro task starts at once and carries on without its Task object.
    [](QPointer<HeadlessDevice> device) -> QCoro::Task<void> {
        try {
            co_await device->run();
        } catch (const std::exception& error) {
            // A start-up step that cannot go on (an unreadable program table, say) ends the program.
            if (!device)
                co_return;
            say(QStringLiteral("The device could not start: ") + QString::fromUtf8(error.what()));
            device->finish(failed);
        }
    }(this);
}

void HeadlessDevice::stop()
{
    // There is no model yet when the stop comes early, or when run() ended before building one.
    if (m_model) {
        // The log's last lines go to disk at once: a supervisor's SIGKILL may follow the signal
        // before the program has wound down.
        m_model->log().flush();
        m_model->bridge().stopLink();
    }
    finish(stopped);
}

// The first status wins. If the service drops the device, finish(3) is emitted, and a stop signal
// that follows calls finish(0) without effect. The flag is set before the signal, so a slot that
// calls stop() cannot emit a second time.
void HeadlessDevice::finish(int status)
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished(status);
}

QCoro::Task<void> HeadlessDevice::run()
{
    // The device may be gone at any co_await (see BridgeGlue.h): what the steps after one need is
    // copied here, and `self` is checked after each.
    const QPointer<HeadlessDevice> self(this);
    const HeadlessOptions options = m_options;
    // The command line is checked first: a wrong switch name is said whatever the information file holds.
    for (const QString& name : options.on) {
        // A name must be the home switch, a service or a setting. All names are checked before one
        // is turned on, so "notes,nosuch" changes nothing.
        if (name != homeSwitch && !serviceNamed(name) && !MacSettings::fromName(name)) {
            say(QStringLiteral("There is no switch “%1”. The switches are: %2.").arg(name, switchNames().join(QStringLiteral(", "))));
            finish(badCommandLine);
            co_return;
        }
    }
    if (options.open) {
        // Only the identity is needed to find the copy that runs.
        try {
            const AppInfo info = AppInfo::read(AppInfo::path());
            // The link goes to the running copy and no model is built here. A delivered link ends
            // with 0, an absent copy with 1.
            const bool taken = LinkInbox::forward(info.identifier(), QUrl(*options.open, QUrl::TolerantMode));
            if (!taken)
                say(QStringLiteral("Tandrel is not running."));
            finish(taken ? stopped : failed);
        } catch (const AppInfo::FileError& error) {
            say(error.sentence());
            finish(notConfigured);
        }
        co_return;
    }
    AppInfo info;
    try {
        info = readInfo(AppInfo::path());
    } catch (const AppInfo::FileError& error) {
        say(error.sentence());
        finish(notConfigured);
        co_return;
    }
    // Owned by the device and declared before m_model, so it is destroyed after the model whose
    // environment was made from it.
    m_events = std::make_unique<HostSystemEvents>();
    AppModel::Environment environment = AppModel::ofThisProcess(std::move(info), *m_events);
    m_model = std::make_unique<AppModel>(std::move(environment));

    // The person typed the command, which stands for their confirmation of each switch it names.
    for (const QString& name : options.on) {
        // Left for the end of run(), because Apple Home is turned on only once the device is
        // paired.
        if (name == homeSwitch)
            continue;
        SwitchChange change;
        // The check at the top makes the dereference of fromName() valid: a name that is no
        // service here must be a setting.
        if (const auto service = serviceNamed(name))
            change = co_await m_model->settings().setService(*service, true, m_model->log());
        else
            change = co_await m_model->settings().set(*MacSettings::fromName(name), true, m_model->log(), LocalAuthentication::answering(true));
        if (!self)
            co_return;
        // The first refusal ends the start-up. Switches named earlier are not turned back: with
        // "notes,terminal", notes stays on when terminal fails.
        if (!change) {
            say(QStringLiteral("Couldn't turn “%1” on: %2").arg(name, change.reason));
            finish(failed);
            co_return;
        }
        say(QStringLiteral("Turned “%1” on.").arg(name));
    }
    // Connected before the model starts, so the first change of the link's state is reported too.
    watch();
    m_model->start();
    m_inbox = std::make_unique<LinkInbox>(m_model->info().identifier());
    // Not getting the inbox is no reason to stop: the device still runs, but links go to the other
    // copy.
    if (m_inbox->listen())
        connect(m_inbox.get(), &LinkInbox::received, m_model.get(), &AppModel::openURL);
    else
        say(QStringLiteral("Another copy of this program takes the links opened for it."));

    if (options.pairCode) {
        // A name from the command line goes before the stored one; the host name is handed over as
        // the last argument.
        const QString name = CaptureName::resolve(
            options.name ? options.name : m_model->defaults().stringValue(CaptureName::key), QSysInfo::machineHostName());
        try {
            co_await m_model->bridge().pair(*options.pairCode, name);
        } catch (...) {
            // The device may have been destroyed while pairing, and m_model with it, so this comes
            // before the message reads the app's name.
            if (!self)
                co_return;
            say(QStringLiteral("Pairing failed: ") + pairingUserMessage(std::current_exception(), m_model->appName()));
            finish(failed);
            co_return;
        }
        if (!self)
            co_return;
        say(QStringLiteral("Paired as “%1”.").arg(name));
    } else if (!m_model->bridge().isPaired()) {
        say(QStringLiteral("This device isn't paired. ") + pairFirst);
        finish(notPaired);
        co_return;
    }
    if (options.on.contains(homeSwitch)) {
        // This can stay suspended for minutes while the helper is being installed. Nothing follows
        // it that the link depends on.
        QCoro::Task<void> turning = m_model->homeHelper().setOn(true, m_model->log());
        co_await std::move(turning);
        if (!self)
            co_return;
        // A problem here is only said; the device keeps running. Without one the text is "Turning
        // on", since setOn() returns after the hello and the helper's answer comes later.
        const std::optional<QString>& problem = m_model->homeHelper().lastError();
        say(problem ? QStringLiteral("Couldn't turn “home” on: ") + *problem : QStringLiteral("Turning “home” on."));
    }
}

void HeadlessDevice::watch()
{
    BridgeGlue& bridge = m_model->bridge();
    // `this` is the context object, so Qt drops the connection when the device is destroyed and
    // the handler cannot run on a dead one.
    connect(&bridge, &BridgeGlue::stateChanged, this, [this](BridgeGlue::State state) {
        say(QStringLiteral("Link: ") + BridgeGlue::toWire(state));
        if (state == BridgeGlue::State::unpaired) {
            say(QStringLiteral("The service no longer knows this device, so it is unpaired. ") + pairFirst);
            finish(notPaired);
        }
    });
}

} // namespace tandrel
