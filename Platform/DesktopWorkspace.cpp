/*
 * Plays a desktop described by a JSON file: the running apps, their trees of accessibility
 * elements, and the pictures of their windows. The constructor reads the file once, and from then
 * on the state lives in m_running and m_frontmost. Accessibility calls turn a handle into a live
 * element, change it, and then run the effects listed under that attribute or action, which may in
 * turn add, remove, launch or quit things. Methods that touch the running apps take m_lock, while
 * private helpers such as quit, store, act and runEffects take no lock and rely on their caller
 * holding it.
 */
#include "Platform/DesktopWorkspace.h"

#include "Platform/DesktopElement.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tandrel {

const QString DesktopWorkspace::fileName = QStringLiteral("desktop.json");

namespace {

using Fault = DesktopFault;

// JSON numbers arrive as doubles, so a pid has to be a whole number from 0 to 9.0e15. That limit
// lies just under 2^53 (9007199254740992), up to which a double holds each integer exactly, so the
// cast at the end loses nothing. 12.5 is refused because its floor is 12.
qint64 pidOf(const QJsonValue& value, const QString& where)
{
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > 9.0e15 || std::floor(number) != number)
        throw Fault(QStringLiteral("%1 is not a process id").arg(where));
    return qint64(number);
}

// A missing key and an explicit null both give nullopt, while a value of another type throws. An
// empty text is still a text and is returned as such.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw Fault(QStringLiteral("“%1” of %2 is not a text").arg(key, where));
    return value.toString();
}

// Turns a word into its enum value by exact, case-sensitive comparison. A missing or null key
// gives the fallback, but an unknown word throws instead of falling back, so “Regular” is a fault
// where “regular” is meant.
template <class E>
E choice(const QJsonObject& object, const QString& key, const QString& where, E fallback,
    std::initializer_list<std::pair<const char*, E>> names)
{
    const auto text = optionalText(object, key, where);
    if (!text)
        return fallback;
    for (const auto& [name, value] : names) {
        if (*text == QLatin1String(name))
            return value;
    }
    throw Fault(QStringLiteral("“%1” of %2 is not one of its words").arg(key, where));
}

} // namespace

// What read() collects before a member of the workspace is touched. The initial values here are
// the ones that hold for keys the file leaves out.
struct DesktopWorkspace::Desktop {
    bool trusted = true;
    double idleSeconds = 3600;
    // Pixels to a point: at 2, a window 100 points wide is 200 pixels wide.
    double scale = 2;
    bool screenRecording = true;
    // May name a process that is not in the list of apps; frontmostPid() checks that when asked.
    std::optional<qint64> frontmost;
    std::map<QString, QString> globalDefaults;
    std::vector<Running> running;
};

// The order of the folders is the order of the search: applicationPath() returns the first match,
// so a bundle under the data folder wins over one with the same identifier under the home folder.
// Without a desktop file the members keep their initial values and no fault is printed.
DesktopWorkspace::DesktopWorkspace(const QString& dataFolder, const QString& home)
    : m_folders {
        dataFolder + QStringLiteral("/Applications"),
        dataFolder + QStringLiteral("/System/Applications"),
        dataFolder + QStringLiteral("/System/Applications/Utilities"),
        dataFolder + QStringLiteral("/Applications/Utilities"),
        home + QStringLiteral("/Applications"),
    }
{
    const QString path = QDir(dataFolder).filePath(fileName);
    if (!QFile::exists(path))
        return;
    try {
        // Everything is read into a local first, so a fault in the last app leaves the members as
        // they were: the file is used whole or not at all. No lock is needed, as no other thread
        // can have the object yet.
        Desktop desktop = read(path);
        m_trusted = desktop.trusted;
        m_idleSeconds = desktop.idleSeconds;
        m_scale = desktop.scale;
        m_screenRecording = desktop.screenRecording;
        m_frontmost = desktop.frontmost;
        m_globalDefaults = std::move(desktop.globalDefaults);
        m_running = std::move(desktop.running);
    } catch (const Fault& fault) {
        std::fprintf(stderr, "The desktop “%s” is not used: %s.\n", qPrintable(path), fault.what());
    }
}

// The folder need not exist: the constructor then finds no file and starts with no apps.
std::shared_ptr<DesktopWorkspace> DesktopWorkspace::ofThisProcess()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::make_shared<DesktopWorkspace>(data + QStringLiteral("/tandrel-platform"), QDir::homePath());
}

// Throws a Fault at the first thing that is wrong; its text completes the sentence the constructor
// prints. Keys that are not looked up here are ignored.
DesktopWorkspace::Desktop DesktopWorkspace::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Fault(QStringLiteral("it could not be read (%1)").arg(file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Fault(QStringLiteral("it is not JSON (%1)").arg(parseError.errorString()));
    if (!document.isObject())
        throw Fault(QStringLiteral("it is not a JSON object"));
    const QJsonObject top = document.object();

    Desktop desktop;
    // Only a missing key keeps the default. A null is not a bool and is a fault, unlike for
    // “frontmost” below, where null means the same as leaving it out.
    if (const QJsonValue trusted = top.value(QStringLiteral("trusted")); !trusted.isUndefined()) {
        if (!trusted.isBool())
            throw Fault(QStringLiteral("“trusted” is not true or false"));
        desktop.trusted = trusted.toBool();
    }
    if (const QJsonValue front = top.value(QStringLiteral("frontmost")); !front.isUndefined() && !front.isNull())
        desktop.frontmost = pidOf(front, QStringLiteral("“frontmost”"));

    // Zero is a fair idle time, meaning input just now, but it is refused for the scale below,
    // which has to be above zero.
    if (const QJsonValue idle = top.value(QStringLiteral("idleSeconds")); !idle.isUndefined()) {
        if (!idle.isDouble() || idle.toDouble() < 0)
            throw Fault(QStringLiteral("“idleSeconds” is not a number of seconds"));
        desktop.idleSeconds = idle.toDouble();
    }
    if (const QJsonValue scale = top.value(QStringLiteral("scale")); !scale.isUndefined()) {
        if (!scale.isDouble() || !(scale.toDouble() > 0))
            throw Fault(QStringLiteral("“scale” is not a number of pixels a point"));
        desktop.scale = scale.toDouble();
    }
    if (const QJsonValue recording = top.value(QStringLiteral("screenRecording")); !recording.isUndefined()) {
        if (!recording.isBool())
            throw Fault(QStringLiteral("“screenRecording” is not true or false"));
        desktop.screenRecording = recording.toBool();
    }
    if (const QJsonValue defaults = top.value(QStringLiteral("globalDefaults")); !defaults.isUndefined()) {
        if (!defaults.isObject())
            throw Fault(QStringLiteral("“globalDefaults” is not an object"));
        const QJsonObject values = defaults.toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            // Only texts are read from the global domain; other values are there but not a text.
            if (it.value().isString())
                desktop.globalDefaults[it.key()] = it.value().toString();
        }
    }

    // A missing “apps” becomes an empty array below, so a desktop without apps is valid; a null is
    // not a list and is a fault.
    const QJsonValue apps = top.value(QStringLiteral("apps"));
    if (!apps.isUndefined() && !apps.isArray())
        throw Fault(QStringLiteral("“apps” is not a list"));
    // Pids must be unique: runningApp() returns the first app with a pid, so a second one would
    // never be reached through its own elements.
    QSet<qint64> pids;
    const QJsonArray list = apps.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Faults count from 1, so the first entry of the list is “app 1”.
        const QString where = QStringLiteral("app %1").arg(i + 1);
        if (!list[i].isObject())
            throw Fault(where + QStringLiteral(" is not an object"));
        const QJsonObject object = list[i].toObject();
        if (!object.contains(QStringLiteral("pid")))
            throw Fault(where + QStringLiteral(" has no “pid”"));
        Running running = readApp(object, where);
        checkLaunches(running);
        if (pids.contains(running.app.pid))
            throw Fault(QStringLiteral("the pid %1 is given twice").arg(running.app.pid));
        pids.insert(running.app.pid);
        desktop.running.push_back(std::move(running));
    }
    return desktop;
}

// Reads the description of each launch effect in the app and throws the result away; only a Fault
// thrown on the way matters. Without this the Fault would come out of setAttribute() or
// performAction() much later. It calls itself for the launched app: if A launches B and B launches
// C, then C is checked too. This ends because each description is nested inside the one before.
void DesktopWorkspace::checkLaunches(Running& running)
{
    // An app an effect launches is read when it launches; reading it now says a fault at start.
    const auto check = [](DesktopElement& element) {
        for (const auto& [trigger, effects] : element.on) {
            for (const DesktopElement::Effect& effect : effects) {
                if (effect.kind == DesktopElement::Effect::Kind::launch) {
                    Running launched = readApp(effect.description, QStringLiteral("an app launched by ") + trigger);
                    checkLaunches(launched);
                }
            }
        }
    };
    running.element->forEach(check);
    for (const auto& menu : running.openMenus)
        menu->forEach(check);
}

// Builds an app and its element tree from one JSON object. It serves the desktop file, launch
// effects and startLocked() alike, so they share defaults: only “pid” is required, the policy is
// regular and the app quits when asked. It does not add the app to m_running and does not look for
// a duplicate pid; both are up to the caller.
DesktopWorkspace::Running DesktopWorkspace::readApp(const QJsonObject& object, const QString& where)
{
    using Place = DesktopElement::Place;
    if (!object.contains(QStringLiteral("pid")))
        throw Fault(where + QStringLiteral(" has no “pid”"));
    Running running;
    running.app.pid = pidOf(object.value(QStringLiteral("pid")), QStringLiteral("the “pid” of ") + where);
    running.app.name = optionalText(object, QStringLiteral("name"), where);
    running.app.bundleId = optionalText(object, QStringLiteral("bundleId"), where);
    running.app.activationPolicy = choice(object, QStringLiteral("activationPolicy"), where, ActivationPolicy::regular,
        { { "regular", ActivationPolicy::regular }, { "accessory", ActivationPolicy::accessory },
            { "prohibited", ActivationPolicy::prohibited } });
    running.onQuit = choice(object, QStringLiteral("onQuit"), where, OnQuit::quits,
        { { "quits", OnQuit::quits }, { "staysOpen", OnQuit::staysOpen }, { "refuses", OnQuit::refuses } });

    // Each element carries the pid of its app, which is how later calls get from a handle back to
    // the Running it belongs to.
    const qint64 pid = running.app.pid;
    running.element = std::make_shared<DesktopElement>(Place::application, pid);
    running.element->attributes[QStringLiteral("AXRole")] = { QStringLiteral("AXApplication") };
    // The title is the name, else the bundle identifier. With neither, the app has no AXTitle and
    // asking for it answers noValue.
    if (const auto title = running.app.name ? running.app.name : running.app.bundleId)
        running.element->attributes[QStringLiteral("AXTitle")] = { *title };
    // Reads a list of elements that share one place. A missing key gives an empty list, and faults
    // name the item counted from 1, such as “window 2 of app 1”.
    const auto elements = [&](const QString& key, Place place, const QString& what) {
        std::vector<std::shared_ptr<DesktopElement>> read;
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            return read;
        if (!value.isArray())
            throw Fault(QStringLiteral("“%1” of %2 is not a list").arg(key, where));
        const QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString name = QStringLiteral("%1 %2 of %3").arg(what).arg(i + 1).arg(where);
            if (!list[i].isObject())
                throw Fault(name + QStringLiteral(" is not an object"));
            read.push_back(DesktopElement::read(list[i].toObject(), place, pid, name));
        }
        return read;
    };
    for (auto& window : elements(QStringLiteral("windows"), Place::window, QStringLiteral("window")))
        running.element->append(std::move(window));
    // Open menus are kept beside the children of the app, not among them, so code that walks the
    // whole app has to visit both. As append() is not used for them, their parent is set by hand
    // below.
    running.openMenus = elements(QStringLiteral("menus"), Place::openMenu, QStringLiteral("menu"));
    for (const auto& menu : running.openMenus)
        menu->parent = running.element;
    // The menu bar becomes a child next to the windows; derived() tells it from them by its place
    // alone.
    if (const QJsonValue bar = object.value(QStringLiteral("menuBar")); !bar.isUndefined()) {
        if (!bar.isObject())
            throw Fault(QStringLiteral("“menuBar” of %1 is not an object").arg(where));
        running.element->append(DesktopElement::read(bar.toObject(), Place::menuBar, pid, QStringLiteral("the menu bar of ") + where));
    }
    return running;
}

// Copies the descriptions under the lock, so the caller gets a snapshot that later launches and
// quits do not change.
std::vector<Workspace::App> DesktopWorkspace::runningApps() const
{
    const std::lock_guard lock(m_lock);
    std::vector<App> apps;
    apps.reserve(m_running.size());
    for (const Running& running : m_running)
        apps.push_back(running.app);
    return apps;
}

// m_frontmost is not cleared when its app quits, so it is compared with the running apps here. If
// 7 was in front and has quit, the answer is nullopt and not 7.
std::optional<qint64> DesktopWorkspace::frontmostPid() const
{
    const std::lock_guard lock(m_lock);
    const bool stillRuns = std::any_of(m_running.begin(), m_running.end(),
        [this](const Running& running) { return running.app.pid == m_frontmost; });
    return stillRuns ? m_frontmost : std::nullopt;
}

// True means the request was taken, not that the app is gone: an app that stays open also gives
// true and remains in runningApps(). A pid that does not run gives true as well, since nothing is
// left to end.
bool DesktopWorkspace::terminate(qint64 pid)
{
    const std::lock_guard lock(m_lock);
    const auto found = std::find_if(m_running.begin(), m_running.end(), [pid](const Running& running) { return running.app.pid == pid; });
    if (found == m_running.end())
        return true;
    switch (found->onQuit) {
    case OnQuit::refuses:
        return false;
    case OnQuit::staysOpen:
        return true;
    case OnQuit::quits:
        // This erases the entry found points to, so found must not be used afterwards.
        quit(pid);
        return true;
    }
    return true;
}

bool DesktopWorkspace::isTrusted() const
{
    const std::lock_guard lock(m_lock);
    return m_trusted;
}

// Only counts the request. Trust itself changes through setTrusted(), so a request alone leaves
// isTrusted() as it was.
void DesktopWorkspace::requestTrust()
{
    const std::lock_guard lock(m_lock);
    ++m_trustRequests;
}

void DesktopWorkspace::setTrusted(bool trusted)
{
    const std::lock_guard lock(m_lock);
    m_trusted = trusted;
}

int DesktopWorkspace::trustRequests() const
{
    const std::lock_guard lock(m_lock);
    return m_trustRequests;
}

// The map is filled in the constructor and only read here, so no lock is taken. A key whose value
// in the file was not a text was skipped on reading and gives nullopt.
std::optional<QString> DesktopWorkspace::globalDefault(const QString& key) const
{
    const auto found = m_globalDefaults.find(key);
    return found == m_globalDefaults.end() ? std::nullopt : std::optional(found->second);
}

QStringList DesktopWorkspace::applicationFolders() const
{
    return m_folders;
}

// Looks at the disk on each call, so a bundle added meanwhile is found. Folders go in their listed
// order and bundles by name within each, which makes the result stable when two share an
// identifier. Subfolders are not entered, which is why the Utilities folders are listed on their
// own. A folder that does not exist has no entries and is passed over.
std::optional<QString> DesktopWorkspace::applicationPath(const QString& bundleId) const
{
    for (const QString& folder : m_folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({ QStringLiteral("*.app") }, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = dir.filePath(name);
            if (bundleIdentifier(path) == bundleId)
                return path;
        }
    }
    return std::nullopt;
}

// Starts another entry even when an app with this bundle identifier already runs, and leaves
// m_frontmost alone; launch() differs in both. A bundle without an identifier gives nullopt and
// starts nothing. The bundle is read before the lock is taken, so disk access does not hold up
// other calls.
std::optional<qint64> DesktopWorkspace::launchHidden(const QString& bundlePath)
{
    const std::optional<QString> bundleId = bundleIdentifier(bundlePath);
    if (!bundleId)
        return std::nullopt;
    const std::lock_guard lock(m_lock);
    return startLocked(bundlePath, *bundleId);
}

std::optional<qint64> DesktopWorkspace::launch(const QString& bundlePath)
{
    const std::optional<QString> bundleId = bundleIdentifier(bundlePath);
    if (!bundleId)
        return std::nullopt;
    const std::lock_guard lock(m_lock);
    const auto running = std::find_if(m_running.begin(), m_running.end(),
        [&](const Running& running) { return running.app.bundleId == bundleId; });
    // An app that already runs is brought to the front under its present pid; only otherwise is a
    // new one started. startLocked() may move the contents of m_running, so the iterator is not
    // used after it.
    m_frontmost = running != m_running.end() ? running->app.pid : startLocked(bundlePath, *bundleId);
    return m_frontmost;
}

// The caller holds m_lock. The pid is 1000 or one above the highest running pid, whichever is
// greater: with 400 running it is 1000, with 400 and 2500 running it is 2501. So it never equals
// that of a running app.
qint64 DesktopWorkspace::startLocked(const QString& bundlePath, const QString& bundleId)
{
    qint64 pid = 1000;
    for (const Running& running : m_running)
        pid = std::max(pid, running.app.pid + 1);
    // The app is described in JSON and read by readApp(), so that it gets the same defaults as one
    // from the desktop file. completeBaseName() drops only the last suffix: “My.Notes.app” is
    // named “My.Notes”.
    const QJsonObject app {
        { QStringLiteral("pid"), double(pid) },
        { QStringLiteral("name"), QFileInfo(bundlePath).completeBaseName() },
        { QStringLiteral("bundleId"), bundleId },
    };
    m_running.push_back(readApp(app, QStringLiteral("a launched app")));
    return pid;
}

namespace {

using Place = DesktopElement::Place;

// Null, a value that is not a number, and the number zero all count as false.
bool isTrue(const AXValue* value)
{
    const AXNumber* number = value ? std::get_if<AXNumber>(&value->value) : nullptr;
    return number && number->value != 0;
}

// Starts at the parent, so an element at that place is not inside itself.
bool isInside(const DesktopElement& element, Place place)
{
    for (auto ancestor = element.parent.lock(); ancestor; ancestor = ancestor->parent.lock()) {
        if (ancestor->place == place)
            return true;
    }
    return false;
}

// Attributes the desktop works out from where an element sits; they cannot be set.
bool isDerived(const QString& attribute)
{
    // Keep this in step with derived(). A name answered there but missing here could be set with
    // success and still read back as the worked-out value.
    static const QStringList names { QStringLiteral("AXChildren"), QStringLiteral("AXParent"), QStringLiteral("AXWindow"),
        QStringLiteral("AXWindows"), QStringLiteral("AXMenuBar"), QStringLiteral("AXFocusedWindow"),
        QStringLiteral("AXMainWindow") };
    return names.contains(attribute);
}

// No element becomes an empty value, which copyAttribute() reports as noValue.
AXValue elementValue(const std::shared_ptr<DesktopElement>& element)
{
    return element ? AXValue { AXElement(element) } : AXValue {};
}

// An empty list is still a value: an app without windows answers AXWindows with success and no
// items, not with noValue.
AXValue listValue(const std::vector<std::shared_ptr<DesktopElement>>& elements)
{
    std::vector<AXValue> items;
    items.reserve(elements.size());
    for (const auto& element : elements)
        items.push_back({ AXElement(element) });
    return { std::move(items) };
}

} // namespace

// The pointer goes into m_running and holds only until an app is added or erased, so look it up
// again after a launch or quit. Null when no app has this pid.
DesktopWorkspace::Running* DesktopWorkspace::runningApp(qint64 pid)
{
    const auto found = std::find_if(m_running.begin(), m_running.end(), [pid](const Running& running) { return running.app.pid == pid; });
    return found == m_running.end() ? nullptr : &*found;
}

// Callers may hold handles long after an element is gone, so each call goes through here first;
// null and dead handles both give nullptr. The cast is not checked at run time: a handle must come
// from this workspace.
std::shared_ptr<DesktopElement> DesktopWorkspace::live(const AXElement& element)
{
    auto desktopElement = std::static_pointer_cast<DesktopElement>(std::const_pointer_cast<AXObject>(element));
    return desktopElement && !desktopElement->dead ? desktopElement : nullptr;
}

void DesktopWorkspace::quit(qint64 pid)
{
    Running* running = runningApp(pid);
    if (!running)
        return;
    // Kill comes before the erase: handles that callers still hold keep the elements in memory,
    // and live() has to turn them away. The open menus are not children of the app and need their
    // own kill.
    running->element->kill();
    for (const auto& menu : running->openMenus)
        menu->kill();
    // The distance from the start of the vector is the index, which turns the pointer back into an
    // iterator.
    m_running.erase(m_running.begin() + (running - m_running.data()));
}

AXElement DesktopWorkspace::application(qint64 pid)
{
    const std::lock_guard lock(m_lock);
    if (Running* running = runningApp(pid))
        return running->element;
    // No such process: an element that answers as one of an app that quit.
    auto gone = std::make_shared<DesktopElement>(Place::application, pid);
    // live() refuses it, so calls on the handle answer invalidElement and the caller need not deal
    // with a null handle.
    gone->dead = true;
    return gone;
}

// Answers attributes that follow from the tree. found tells two kinds of empty answer apart: true
// with an empty value means the attribute is settled and has none, like AXParent of an app, while
// false sends copyAttribute() on to the stored attributes. The caller holds m_lock.
AXValue DesktopWorkspace::derived(DesktopElement& element, const QString& attribute, bool& found)
{
    found = true;
    Running* running = runningApp(element.pid);
    const auto isOpen = [&](const DesktopElement& menu) {
        return running && std::any_of(running->openMenus.begin(), running->openMenus.end(), [&](const auto& open) { return open.get() == &menu; });
    };
    if (element.place == Place::application) {
        std::vector<std::shared_ptr<DesktopElement>> windows;
        std::shared_ptr<DesktopElement> menuBar;
        // Children of an app are its windows and its menu bar, so whatever is not a window is
        // taken as the bar.
        for (const auto& child : element.children) {
            if (child->place == Place::window)
                windows.push_back(child);
            else
                menuBar = child;
        }
        // Focused and main are flags on the windows themselves. If several have the flag, the
        // first in the list is the answer; if none has, there is no value.
        const auto firstWindowWith = [&](const QString& flag) {
            const auto window = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return isTrue(w->attribute(flag)); });
            return window == windows.end() ? nullptr : *window;
        };
        if (attribute == u"AXWindows")
            return listValue(windows);
        // Open menus are stored apart, so they are put in here, between the windows and the menu
        // bar.
        if (attribute == u"AXChildren") {
            std::vector<std::shared_ptr<DesktopElement>> children = windows;
            if (running)
                children.insert(children.end(), running->openMenus.begin(), running->openMenus.end());
            if (menuBar)
                children.push_back(menuBar);
            return listValue(children);
        }
        if (attribute == u"AXMenuBar")
            return elementValue(menuBar);
        if (attribute == u"AXFocusedWindow")
            return elementValue(firstWindowWith(QStringLiteral("AXFocused")));
        if (attribute == u"AXMainWindow")
            return elementValue(firstWindowWith(QStringLiteral("AXMain")));
        if (attribute == u"AXParent" || attribute == u"AXWindow")
            return {};
    }
    if (attribute == u"AXChildren") {
        std::vector<std::shared_ptr<DesktopElement>> children = element.children;
        // A menu under the menu bar is listed below its item even while closed. A menu of an
        // element elsewhere is left out here and shows up under the app once it is open.
        if (element.menu && isInside(element, Place::menuBar))
            children.push_back(element.menu);
        return listValue(children);
    }
    // An open menu names the app as its parent, to agree with the AXChildren of the app that lists
    // it, even if it belongs to an element deeper down. Once closed, it names its stored parent
    // again.
    if (attribute == u"AXParent")
        return isOpen(element) && running ? elementValue(running->element) : elementValue(element.parent.lock());
    if (attribute == u"AXWindow") {
        // The walk starts at the element itself, so a window answers with itself. It goes up only
        // through elements placed inside others: on reaching a menu, the menu bar or the app it
        // stops, and there is no window.
        for (auto ancestor = element.shared_from_this(); ancestor; ancestor = ancestor->parent.lock()) {
            if (ancestor->place == Place::window)
                return elementValue(ancestor);
            if (ancestor->place != Place::inside)
                break;
        }
        return {};
    }
    found = false;
    return {};
}

Accessibility::Answer DesktopWorkspace::copyAttribute(const AXElement& handle, const QString& attribute)
{
    const std::lock_guard lock(m_lock);
    const auto element = live(handle);
    if (!element)
        return { invalidElement, {} };
    // An error set for the attribute comes before its value, even for attributes that derived()
    // would answer.
    if (const auto error = element->errors.find(attribute); error != element->errors.end())
        return { error->second, {} };
    bool found = false;
    AXValue value = derived(*element, attribute, found);
    if (!found) {
        if (const AXValue* given = element->attribute(attribute))
            value = *given;
    }
    if (std::holds_alternative<std::monostate>(value.value))
        return { noValue, {} };
    return { success, std::move(value) };
}

// The plain write behind both setAttribute() and the set effects: it neither refuses derived
// attributes nor runs effects. Focusing an element first clears the others in its app: if field A
// has focus and B gets it, A goes to 0 while the flag of their window stays. Setting AXFocused to
// false touches no other element.
void DesktopWorkspace::store(DesktopElement& element, const QString& attribute, const AXValue& value)
{
    if (attribute == u"AXFocused" && isTrue(&value)) {
        // Keyboard focus is one element's at a time; windows keep their own flag.
        const auto clear = [&](DesktopElement& other) {
            if (&other != &element && other.place != Place::window && other.attributes.contains(attribute))
                other.attributes[attribute] = { AXNumber { 0, true } };
        };
        if (Running* running = runningApp(element.pid)) {
            running->element->forEach(clear);
            for (const auto& menu : running->openMenus)
                menu->forEach(clear);
        }
    }
    element.attributes[attribute] = value;
}

int DesktopWorkspace::setAttribute(const AXElement& handle, const QString& attribute, const AXValue& value)
{
    const std::lock_guard lock(m_lock);
    const auto element = live(handle);
    if (!element)
        return invalidElement;
    if (const auto error = element->errors.find(attribute); error != element->errors.end())
        return error->second;
    if (isDerived(attribute))
        return attributeUnsupported;
    // Effects run after the value is stored, so a set effect may overwrite what the caller has
    // just set.
    store(*element, attribute, value);
    runEffects(*element, attribute);
    return success;
}

Accessibility::ActionNames DesktopWorkspace::actionNames(const AXElement& handle)
{
    const std::lock_guard lock(m_lock);
    const auto element = live(handle);
    if (!element)
        return { invalidElement, {} };
    return { success, element->actions };
}

// Checks go in order: a dead handle, an error set for the action, then whether the element lists
// it. The built-in behaviour comes before the effects, so these see its result and have the last
// word: pressing a checkbox turns it to 1, and a set effect on “self” may put it back to 0.
int DesktopWorkspace::performAction(const AXElement& handle, const QString& action)
{
    const std::lock_guard lock(m_lock);
    const auto element = live(handle);
    if (!element)
        return invalidElement;
    if (const auto error = element->errors.find(action); error != element->errors.end())
        return error->second;
    if (!element->actions.contains(action))
        return actionUnsupported;
    act(*element, action);
    runEffects(*element, action);
    return success;
}

// The behaviour elements have without being told. An action not named here changes nothing, but
// performAction() still runs its effects and reports success.
void DesktopWorkspace::act(DesktopElement& element, const QString& action)
{
    const QString valueKey = QStringLiteral("AXValue");
    const auto setNumber = [&](DesktopElement& target, double number) { target.attributes[valueKey] = { AXNumber { number, false } }; };
    Running* running = runningApp(element.pid);
    // Closing only takes the menu off the open list and does not kill it, so an element that owns
    // it can show it again. Closing a menu that is not open does nothing.
    const auto close = [&](const DesktopElement& menu) {
        if (running)
            std::erase_if(running->openMenus, [&](const auto& open) { return open.get() == &menu; });
    };
    const std::optional<QString> role = element.text(QStringLiteral("AXRole"));
    if (action == u"AXPress") {
        if (role == u"AXCheckBox") {
            // A missing value counts as 0 and becomes 1; a value other than 0 becomes 0.
            setNumber(element, element.number(valueKey).value_or(0) != 0 ? 0 : 1);
        } else if (role == u"AXRadioButton") {
            // Only radio buttons with the same parent form a group. Other children of that parent
            // keep their values.
            if (const auto parent = element.parent.lock()) {
                for (const auto& sibling : parent->children) {
                    if (sibling.get() != &element && sibling->text(QStringLiteral("AXRole")) == role)
                        setNumber(*sibling, 0);
                }
            }
            setNumber(element, 1);
        }
        // Pressing something in a menu closes the nearest menu around it; the break leaves menus
        // further out open.
        for (auto ancestor = element.parent.lock(); ancestor; ancestor = ancestor->parent.lock()) {
            if (ancestor->place == Place::menu || ancestor->place == Place::openMenu) {
                close(*ancestor);
                break;
            }
        }
    } else if (action == u"AXIncrement" || action == u"AXDecrement") {
        // Steps by one and stays within the limits the element has: 9.5 with a maximum of 10 goes
        // to 10.5 and is cut to 10. Without a number as its value, the element is left alone.
        if (const auto number = element.number(valueKey)) {
            double stepped = *number + (action == u"AXIncrement" ? 1 : -1);
            if (const auto most = element.number(QStringLiteral("AXMaxValue")))
                stepped = std::min(stepped, *most);
            if (const auto least = element.number(QStringLiteral("AXMinValue")))
                stepped = std::max(stepped, *least);
            setNumber(element, stepped);
        }
    } else if (action == u"AXPick") {
        element.attributes[QStringLiteral("AXSelected")] = { AXNumber { 1, true } };
    } else if (action == u"AXShowMenu") {
        // A menu already open is not added again, or it would appear twice among the children of
        // the app.
        if (element.menu && running && std::find(running->openMenus.begin(), running->openMenus.end(), element.menu) == running->openMenus.end())
            running->openMenus.push_back(element.menu);
    } else if (action == u"AXCancel") {
        close(element);
    }
}

// Searches the apps in order, each app's own tree before its open menus. When an id occurs twice,
// the first one found is used.
std::shared_ptr<DesktopElement> DesktopWorkspace::findById(const QString& id)
{
    for (const Running& running : m_running) {
        if (auto found = running.element->find(id))
            return found;
        for (const auto& menu : running.openMenus) {
            if (auto found = menu->find(id))
                return found;
        }
    }
    return nullptr;
}

// Takes the element out of each place that may hold it: the open menus, the menu slot of its
// parent and the children of its parent. Those may be the last owners, so the caller must keep a
// shared pointer to the element during the call.
void DesktopWorkspace::detach(DesktopElement& element)
{
    if (Running* running = runningApp(element.pid))
        std::erase_if(running->openMenus, [&](const auto& open) { return open.get() == &element; });
    if (const auto parent = element.parent.lock()) {
        if (parent->menu.get() == &element)
            parent->menu.reset();
        std::erase_if(parent->children, [&](const auto& child) { return child.get() == &element; });
    }
    element.parent.reset();
}

void DesktopWorkspace::runEffects(DesktopElement& element, const QString& trigger)
{
    const auto effects = element.on.find(trigger);
    if (effects == element.on.end())
        return;
    // A copy: an effect may remove the element whose list this is.
    const std::vector<DesktopElement::Effect> list = effects->second;
    // Keeps the element in memory to the end of the loop, even if an effect removes it or quits
    // its app.
    const auto self = element.shared_from_this();
    for (const DesktopElement::Effect& effect : list) {
        using Kind = DesktopElement::Effect::Kind;
        // The target is looked up afresh for each effect, so an effect can reach what an earlier
        // one added and no longer finds what one removed. Once “self” is dead it gives null. An
        // effect without a target is skipped and the rest go on.
        const auto target = [&] { return effect.target == u"self" ? (self->dead ? nullptr : self) : findById(effect.target); };
        switch (effect.kind) {
        case Kind::set:
            if (const auto found = target()) {
                // Goes through store() and not setAttribute(), so it does not set off the effects
                // of the target, and two elements that set each other cannot loop.
                for (const auto& [attribute, value] : effect.attributes)
                    store(*found, attribute, value);
            }
            break;
        case Kind::remove:
            if (const auto found = target()) {
                detach(*found);
                found->kill();
            }
            break;
        case Kind::add:
            // The new element takes the pid of its target, so that it belongs to the same app.
            if (const auto found = target())
                found->append(DesktopElement::read(effect.description, Place::inside, found->pid, QStringLiteral("an added element")));
            break;
        case Kind::launch: {
            Running launched = readApp(effect.description, QStringLiteral("a launched app"));
            // An app whose pid already runs is dropped, which keeps pids unique when the same
            // trigger fires twice.
            if (!runningApp(launched.app.pid))
                m_running.push_back(std::move(launched));
            break;
        }
        case Kind::quit:
            // A quit effect must carry a pid. If it is that of the element's own app, later
            // effects still run, but those on “self” find no target.
            quit(*effect.pid);
            break;
        case Kind::frontmost:
            // Taken as given, even when empty or not running; frontmostPid() sorts that out.
            m_frontmost = effect.pid;
            break;
        }
    }
}

// Only the pid of the handle is used, so the handle of another live element in the app gives the
// same result. Null when the app is gone or nothing lies at the point.
AXElement DesktopWorkspace::elementAtPoint(const AXElement& application, QPointF point)
{
    const std::lock_guard lock(m_lock);
    const auto app = live(application);
    Running* running = app ? runningApp(app->pid) : nullptr;
    if (!running)
        return nullptr;
    // Open menus draw above the windows; the first window is the front one.
    for (const auto& menu : running->openMenus) {
        if (auto found = menu->at(point))
            return found;
    }
    for (const auto& child : running->element->children) {
        // The menu bar is passed over; it is not found by point.
        if (child->place != Place::window)
            continue;
        if (auto found = child->at(point))
            return found;
    }
    return nullptr;
}

void DesktopWorkspace::setMessagingTimeout(const AXElement& handle, double seconds)
{
    const std::lock_guard lock(m_lock);
    if (const auto element = live(handle))
        element->messagingTimeout = seconds;
}

// Does not go through live(), so the timeout set on an element can still be read after its app has
// quit. Null gives nullopt.
std::optional<double> DesktopWorkspace::messagingTimeout(const AXElement& handle) const
{
    const std::lock_guard lock(m_lock);
    const auto element = std::static_pointer_cast<const DesktopElement>(handle);
    return element ? element->messagingTimeout : std::nullopt;
}

bool DesktopWorkspace::isAllowed()
{
    return m_screenRecording;
}

// Lists windows app by app, leaving out those not marked as shown. The id is the address of the
// element, which picture() uses to find the window again; a window without a frame gets an empty
// rectangle.
std::vector<ScreenCapture::Window> DesktopWorkspace::shareableWindows()
{
    const std::lock_guard lock(m_lock);
    std::vector<Window> windows;
    for (const Running& running : m_running) {
        for (const auto& child : running.element->children) {
            if (child->place != Place::window || !child->onScreen.shown)
                continue;
            windows.push_back({ quintptr(child.get()), running.app.pid, child->onScreen.layer, child->frame().value_or(QRectF()),
                child->onScreen.active, child->text(QStringLiteral("AXTitle")) });
        }
    }
    return windows;
}

double DesktopWorkspace::scale(const Window&)
{
    return m_scale;
}

// The window may have closed since it was listed, so its id is compared with the present elements
// and never turned back into a pointer. A window that is gone or has no frame, or an empty size,
// gives a null image.
QImage DesktopWorkspace::picture(const Window& window, QSize size)
{
    const std::lock_guard lock(m_lock);
    const DesktopElement* shown = nullptr;
    for (const Running& running : m_running) {
        for (const auto& child : running.element->children) {
            if (quintptr(child.get()) == window.id)
                shown = child.get();
        }
    }
    const std::optional<QRectF> frame = shown ? shown->frame() : std::nullopt;
    if (!frame || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    if (shown->onScreen.noise) {
        // The same window always gives the same pixels, none of which a JPEG can predict.
        QRandomGenerator random(quint32(window.ownerPid));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            // Each pixel takes one number from the sequence, row by row. The seed is the pid
            // alone, so two windows of one app asked for at the same size look the same.
            for (int x = 0; x < image.width(); ++x)
                line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
        return image;
    }
    image.fill(QColor(236, 236, 236));
    // Pixels to a point follow from the size asked for, not from m_scale: a window of 400 by 300
    // points drawn at 800 by 600 gives 2 both ways.
    const double sx = size.width() / frame->width();
    const double sy = size.height() / frame->height();
    const QRgb ink = qRgb(40, 40, 40);
    // Frames share the coordinates of the window's frame, so its corner is taken off first. With
    // the window at (100, 50) and 2 pixels a point, an element at (110, 60) of 50 by 20 covers the
    // pixels from (20, 20), 100 wide and 40 high. The rectangle is widened to whole pixels and
    // then cut to the image, which keeps setPixel() within its bounds.
    const auto outline = [&](const QRectF& points) {
        const QRect pixels = QRectF((points.x() - frame->x()) * sx, (points.y() - frame->y()) * sy, points.width() * sx,
            points.height() * sy).toAlignedRect().intersected(image.rect());
        if (pixels.isEmpty())
            return;
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            image.setPixel(x, pixels.top(), ink);
            image.setPixel(x, pixels.bottom(), ink);
        }
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            image.setPixel(pixels.left(), y, ink);
            image.setPixel(pixels.right(), y, ink);
        }
    };
    // Starts from the children, so the window itself gets no outline. The bare pointers hold
    // because m_lock is kept until the picture is done.
    std::vector<const DesktopElement*> stack(shown->children.size());
    std::transform(shown->children.begin(), shown->children.end(), stack.begin(), [](const auto& child) { return child.get(); });
    while (!stack.empty()) {
        const DesktopElement* element = stack.back();
        stack.pop_back();
        if (const std::optional<QRectF> own = element->frame())
            outline(*own);
        // Children are visited even when the element has no frame and draws nothing itself.
        for (const auto& child : element->children)
            stack.push_back(child.get());
    }
    return image;
}

// A fixed number that does not grow as time passes.
double DesktopWorkspace::inputIdleSeconds()
{
    return m_idleSeconds;
}

} // namespace tandrel
