/*
 * Reads and changes system settings by running small outside programs and parsing their text, and
 * finds, opens and quits apps with the help of the workspace. Programs start through runProgram(),
 * AppleScript through runAppleScript() on top of it, and the static parsers turn output into
 * optional values. Reading is forgiving: status() leaves unset what a program couldn't tell it.
 * The changing methods throw ActionError, mostly worded by failureText(), and let a launch error
 * from the change itself pass to the caller.
 */
#include "MacBridge/System/MacSystem.h"

#include "DeviceBridge/Async/Sleep.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Actions/MacActions.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

const QString osascript = u"osascript"_s;
const QString networksetup = u"networksetup"_s;
const QString pmset = u"pmset"_s;
const QString openProgram = u"open"_s;

constexpr double scriptLimit = 20;
constexpr double queryLimit = 10;
constexpr double wifiChangeLimit = 20;
constexpr double openLimit = 30;

// The scripts are fixed texts: values reach them only as arguments.
const QStringList statusScript {
    u"set s to get volume settings"_s,
    uR"(return ((output volume of s) as text) & "," & ((output muted of s) as text))"_s,
};
// Each entry is one line of the script. The run handler gets the extra arguments of osascript as
// argv, counted from 1 and as text, hence “as integer” here and the comparison with "true" in the
// scripts below.
const QStringList setVolumeScript {
    u"on run argv"_s,
    u"set volume output volume ((item 1 of argv) as integer)"_s,
    u"end run"_s,
};
const QStringList setMutedScript {
    u"on run argv"_s,
    uR"(set volume output muted ((item 1 of argv) is "true"))"_s,
    u"end run"_s,
};
const QStringList setDarkModeScript {
    u"on run argv"_s,
    uR"(tell application "System Events" to tell appearance preferences to set dark mode to ((item 1 of argv) is "true"))"_s,
    u"end run"_s,
};
// Control-Command-Q is the macOS shortcut that locks the screen. Sending keys needs the
// Accessibility permission, which canPressKeys() reports.
const QStringList lockScript {
    uR"(tell application "System Events" to keystroke "q" using {control down, command down})"_s,
};

bool succeeded(const ProcessRunner::Output& output)
{
    return output.status == 0 && !output.timedOut && !output.stopped;
}

// What a failed program said: its error output, or its standard output when that is empty.
QString whatItSaid(const ProcessRunner::Output& output)
{
    return output.standardError.trimmed().isEmpty() ? output.standardOutput : output.standardError;
}

QString flag(bool on)
{
    return on ? u"true"_s : u"false"_s;
}

// Case counts and only one suffix goes: “Mail.app.app” becomes “Mail.app”, and “Mail.APP” stays as
// it is.
QString withoutFinalAppSuffix(const QString& name)
{
    return name.endsWith(u".app"_s) ? name.chopped(4) : name;
}

} // namespace

MacSystem::MacSystem(std::shared_ptr<const MacActions> actions)
    : MacSystem(std::move(actions), QuitPoll())
{
}

MacSystem::MacSystem(std::shared_ptr<const MacActions> actions, QuitPoll poll)
    : m_actions(std::move(actions))
    , m_poll(poll)
{
}

// The parameters are taken by value so that the coroutine frame owns them; a reference to a
// caller's temporary could dangle after a suspension.
QCoro::Task<ProcessRunner::Output> MacSystem::runProgram(QString name, QStringList arguments, double limit) const
{
    co_return co_await m_actions->runner().run(m_actions->programPath(name), std::move(arguments), std::nullopt, limit);
}

QCoro::Task<QString> MacSystem::runAppleScript(QStringList lines, QStringList arguments)
{
    // Every script line gets its own -e and the values follow last, where osascript hands them to
    // the run handler. setVolume(50) ends with -e, “end run”, “50”.
    QStringList all;
    for (const QString& line : lines)
        all << u"-e"_s << line;
    all << arguments;
    const ProcessRunner::Output output = co_await runProgram(osascript, std::move(all), scriptLimit);
    if (!succeeded(output))
        throw ActionError(failureText(output.standardError));
    co_return output.standardOutput.trimmed();
}

// No device stands both for a Mac without Wi-Fi and for a listing that failed. Nothing is cached,
// so each call runs networksetup again.
QCoro::Task<std::optional<QString>> MacSystem::wifiDevice()
{
    ProcessRunner::Output output;
    try {
        const QStringList arguments { u"-listallhardwareports"_s };
        output = co_await runProgram(networksetup, arguments, queryLimit);
    } catch (const ProcessRunner::LaunchError&) {
        co_return std::nullopt;
    }
    if (!succeeded(output))
        co_return std::nullopt;
    co_return parseWiFiDevice(output.standardOutput);
}

QCoro::Task<SystemStatus> MacSystem::status()
{
    SystemStatus status;
    // Each query has its own guard, so one that fails leaves the others to fill their fields. This
    // guard is wider than those below because runAppleScript() throws ActionError as well as
    // passing on launch errors.
    try {
        const Volume volume = parseVolume(co_await runAppleScript(statusScript, {}));
        status.volume = volume.level;
        status.muted = volume.muted;
    } catch (const std::exception&) {
        // Absent, as everything here that cannot be read.
    }

    if (const auto device = co_await wifiDevice()) {
        try {
            const QStringList arguments { u"-getairportpower"_s, *device };
            const ProcessRunner::Output output = co_await runProgram(networksetup, arguments, queryLimit);
            // Trimmed because parseAirportPower() looks at the end of the text, where a newline
            // would hide “: On”.
            if (succeeded(output))
                status.wifi = parseAirportPower(output.standardOutput.trimmed());
        } catch (const ProcessRunner::LaunchError&) {
        }
    }

    // macOS sets this default to “Dark” in dark mode and has no value for it in light mode, so an
    // absent value gives false.
    status.darkMode = m_actions->workspace().globalDefault(u"AppleInterfaceStyle"_s) == u"Dark"_s;

    try {
        const QStringList arguments { u"-g"_s, u"batt"_s };
        const ProcessRunner::Output output = co_await runProgram(pmset, arguments, queryLimit);
        if (succeeded(output)) {
            const Battery battery = parseBattery(output.standardOutput);
            status.batteryPercent = battery.percent;
            status.onPower = battery.onPower;
            status.charging = battery.charging;
        }
    } catch (const ProcessRunner::LaunchError&) {
    }
    co_return status;
}

QCoro::Task<void> MacSystem::setVolume(int level)
{
    // Out-of-range levels are pulled to the nearest end: 130 becomes 100 and -5 becomes 0.
    const QStringList arguments { QString::number(std::clamp(level, 0, 100)) };
    co_await runAppleScript(setVolumeScript, arguments);
}

QCoro::Task<void> MacSystem::setMuted(bool muted)
{
    const QStringList arguments { flag(muted) };
    co_await runAppleScript(setMutedScript, arguments);
}

QCoro::Task<void> MacSystem::setDarkMode(bool dark)
{
    const QStringList arguments { flag(dark) };
    co_await runAppleScript(setDarkModeScript, arguments);
}

QCoro::Task<void> MacSystem::setWiFi(bool on)
{
    const auto device = co_await wifiDevice();
    if (!device)
        throw ActionError(u"This Mac has no Wi-Fi."_s);
    const QStringList arguments { u"-setairportpower"_s, *device, on ? u"on"_s : u"off"_s };
    const ProcessRunner::Output output = co_await runProgram(networksetup, arguments, wifiChangeLimit);
    // networksetup can say "Error" and still exit with 0.
    if (!succeeded(output) || output.standardOutput.toLower().contains(u"error"_s))
        throw ActionError(failureText(whatItSaid(output)));
}

QCoro::Task<void> MacSystem::power(PowerAction action)
{
    if (action == PowerAction::lockScreen) {
        co_await runAppleScript(lockScript, {});
        co_return;
    }
    // Any action other than lockScreen and sleep becomes displaysleepnow here, so a new
    // PowerAction needs a branch before this line.
    const QStringList arguments { action == PowerAction::sleep ? u"sleepnow"_s : u"displaysleepnow"_s };
    const ProcessRunner::Output output = co_await runProgram(pmset, arguments, queryLimit);
    if (!succeeded(output))
        throw ActionError(failureText(whatItSaid(output)));
}

bool MacSystem::canPressKeys() const
{
    return m_actions->workspace().isTrusted();
}

QCoro::Task<bool> MacSystem::hasWiFi()
{
    co_return (co_await wifiDevice()).has_value();
}

// Goes from the most exact reading to the loosest: bundle identifier, then a bundle of that name
// in the application folders, then a running app, which may live outside those folders. The first
// hit wins.
QCoro::Task<std::optional<InstalledApp>> MacSystem::findInstalledApp(QString app)
{
    const Workspace& workspace = m_actions->workspace();
    // A dot and no space suggests a bundle identifier such as “com.apple.Safari”. “Mail.app”
    // passes this test too and goes on to the folders when the workspace has no path for it.
    if (app.contains(u'.') && !app.contains(u' ')) {
        if (const auto path = workspace.applicationPath(app))
            co_return InstalledApp { withoutFinalAppSuffix(QFileInfo(*path).fileName()), app };
    }
    const QString base = withoutFinalAppSuffix(app);
    for (const QString& folder : workspace.applicationFolders()) {
        const QString path = folder + u'/' + base + u".app"_s;
        if (QFileInfo::exists(path))
            co_return InstalledApp { base, Workspace::bundleIdentifier(path) };
    }
    if (const auto running = co_await findRunningApp(app))
        co_return InstalledApp { running->name, running->bundleId };
    co_return std::nullopt;
}

QCoro::Task<void> MacSystem::openApp(QString app, bool front)
{
    const auto found = co_await findInstalledApp(app);
    if (!found)
        throw ActionError(u"No app called “%1” is installed on this Mac."_s.arg(app));
    QStringList arguments;
    if (!front)
        arguments << u"-g"_s;
    // The identifier is preferred because two apps can share a name; -a with the name is the
    // fallback for a bundle without one.
    if (found->bundleId)
        arguments << u"-b"_s << *found->bundleId;
    else
        arguments << u"-a"_s << found->name;
    const ProcessRunner::Output output = co_await runProgram(openProgram, std::move(arguments), openLimit);
    if (!succeeded(output))
        throw ActionError(failureText(output.standardError));
}

QCoro::Task<std::optional<RunningApp>> MacSystem::findRunningApp(QString app)
{
    const Workspace& workspace = m_actions->workspace();
    const auto frontmost = workspace.frontmostPid();
    const auto same = [&app](const std::optional<QString>& text) {
        return text && text->compare(app, Qt::CaseInsensitive) == 0;
    };
    for (const Workspace::App& running : workspace.runningApps()) {
        // Background and menu bar helpers are passed over. An entry with neither name nor
        // identifier has nothing to match, and skipping it means one of the two is there for the
        // result's name.
        if (running.activationPolicy != Workspace::ActivationPolicy::regular || (!running.name && !running.bundleId))
            continue;
        // Case is ignored but the whole text must match: “safari” finds “Safari”, “saf” doesn't.
        if (same(running.name) || same(running.bundleId))
            co_return RunningApp { running.name.value_or(running.bundleId.value_or(QString())), running.bundleId, false,
                frontmost == running.pid };
    }
    co_return std::nullopt;
}

std::optional<Workspace::App> MacSystem::regularApp(const std::optional<QString>& bundleId, const QString& name) const
{
    for (const Workspace::App& running : m_actions->workspace().runningApps()) {
        if (running.activationPolicy != Workspace::ActivationPolicy::regular)
            continue;
        // With an identifier the name is ignored; without one the name must match exactly, case
        // included, unlike in findRunningApp().
        if (bundleId ? running.bundleId == bundleId : running.name == name)
            return running;
    }
    return std::nullopt;
}

// Returns whether the app is gone, which is already true when it wasn't running. terminate() only
// asks: the app may keep running, for example while it offers to save changes, and then the result
// is false.
QCoro::Task<bool> MacSystem::quitApp(std::optional<QString> bundleId, QString name)
{
    const auto app = regularApp(bundleId, name);
    if (!app)
        co_return true;
    if (!m_actions->workspace().terminate(app->pid))
        throw ActionError(u"%1 didn't accept the request to quit."_s.arg(name));
    // Looks before each sleep, so an app that quits quickly isn't waited for. The default poll of
    // 10 waits of 500 ms gives up after about 5 seconds.
    for (int wait = 0; wait < m_poll.waits; ++wait) {
        if (!regularApp(bundleId, name))
            co_return true;
        co_await Async::sleep(m_poll.every);
    }
    // The loop ends with a sleep, so one more look catches an app that quit during it. With no
    // waits configured this is the only look.
    co_return !regularApp(bundleId, name);
}

QString MacSystem::failureText(const QString& output)
{
    // The permission cases come before the general text, and the first match wins. Number and
    // wording are both searched for anywhere in the output, so either one is enough.
    if (output.contains(u"-1743"_s) || output.contains(u"Not authorized"_s)) {
        return u"macOS hasn't allowed Tandrel to control System Events yet. The user can allow it in System Settings, "
               u"Privacy & Security, Automation."_s;
    }
    if (output.contains(u"-1719"_s) || output.contains(u"assistive"_s)) {
        return u"macOS hasn't given Tandrel the Accessibility permission. The user can allow it in System Settings, "
               u"Privacy & Security, Accessibility."_s;
    }
    // Blank output falls through to the fixed sentence, so the message is never empty.
    const QString trimmed = output.trimmed();
    if (!trimmed.isEmpty())
        return PerceivedText::prefix(trimmed, 300);
    return u"macOS refused the change."_s;
}

std::optional<QString> MacSystem::parseWiFiDevice(const QString& listing)
{
    static const QRegularExpression deviceName(u"^[a-z]+[0-9]+$"_s);
    const QStringList lines = listing.split(u'\n', Qt::SkipEmptyParts);
    // networksetup prints the port name and its device on neighbouring lines, “Hardware Port:
    // Wi-Fi” and then “Device: en0”. Stopping one line early keeps lines[i + 1] in range, also for
    // an empty listing.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& port = lines[i];
        const bool wireless = port.startsWith(u"Hardware Port: "_s) && (port.endsWith(u"Wi-Fi"_s) || port.endsWith(u"AirPort"_s));
        if (!wireless || !lines[i + 1].startsWith(u"Device: "_s))
            continue;
        // “Device: ” is 8 characters long, so “Device: en0” leaves “en0”.
        const QString device = lines[i + 1].mid(8).trimmed();
        // The result becomes an argument of networksetup, so only lower-case letters followed by
        // digits pass. The first wireless port with a device line decides, even when its device is
        // rejected.
        if (deviceName.match(device).hasMatch())
            return device;
        return std::nullopt;
    }
    return std::nullopt;
}

MacSystem::Volume MacSystem::parseVolume(const QString& output)
{
    QStringList pieces = output.split(u',', Qt::SkipEmptyParts);
    // Anything but two non-empty pieces leaves both values unset.
    if (pieces.size() != 2)
        return {};
    for (QString& piece : pieces)
        piece = piece.trimmed();
    Volume volume;
    // toInt() returns 0 on failure, which would read as a silent Mac. “missing value,false”, from
    // an output without a volume control, therefore gives no level but still muted = false.
    bool isNumber = false;
    const int level = pieces[0].toInt(&isNumber, 10);
    if (isNumber)
        volume.level = level;
    if (pieces[1] == u"true")
        volume.muted = true;
    else if (pieces[1] == u"false")
        volume.muted = false;
    return volume;
}

// “Wi-Fi Power (en0): On” gives true; a text with neither form, such as an error message, gives no
// answer.
std::optional<bool> MacSystem::parseAirportPower(const QString& output)
{
    if (output.endsWith(u": On"_s) || output.contains(u"): On"_s))
        return true;
    if (output.endsWith(u": Off"_s) || output.contains(u"): Off"_s))
        return false;
    return std::nullopt;
}

// The power source comes from the whole report, but percentage and charging only from the internal
// battery's line, so another battery such as a UPS isn't mistaken for it.
MacSystem::Battery MacSystem::parseBattery(const QString& report)
{
    static const QRegularExpression percent(u"([0-9]{1,3})%"_s);
    Battery battery;
    if (report.contains(u"'AC Power'"_s))
        battery.onPower = true;
    else if (report.contains(u"'Battery Power'"_s))
        battery.onPower = false;

    const QStringList lines = report.split(u'\n', Qt::SkipEmptyParts);
    const auto line = std::find_if(lines.begin(), lines.end(), [](const QString& text) { return text.contains(u"InternalBattery"_s); });
    // A Mac without a battery has no such line and keeps only the power source.
    if (line == lines.end())
        return battery;
    if (const QRegularExpressionMatch match = percent.match(*line); match.hasMatch())
        battery.percent = match.captured(1).toInt();
    const QString lower = line->toLower();
    // The leading “; ” matters because “discharging” contains “charging”: “87%; discharging” fails
    // this test and reaches the next one. A full battery, “; charged”, counts as charging, while
    // “; not charging” matches neither and stays unset.
    if (lower.contains(u"; charging"_s) || lower.contains(u"; charged"_s))
        battery.charging = true;
    else if (lower.contains(u"discharging"_s))
        battery.charging = false;
    return battery;
}

} // namespace tandrel
