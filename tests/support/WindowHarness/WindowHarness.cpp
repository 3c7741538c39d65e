/*
 * Builds an application model on in-memory and recording doubles inside a temporary folder, then
 * puts a router, a QML engine and an environment around it so tests can drive real windows.
 * Options flow through environmentIn() into the model, and the router and environment are built on
 * top of that. Windows come from open() or load(), and both wait for exposure before returning.
 * The static helpers then find items, send input and read pixels, pumping the event loop through
 * wait() and waitFor(), so they belong on the GUI thread.
 */
#include "support/WindowHarness/WindowHarness.h"

#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/Process/ProcessRunner.h"
#include "Platform/DesktopWorkspace.h"
#include "Platform/MemoryDefaults.h"
#include "Platform/MemoryKeychain.h"
#include "Platform/Programs.h"
#include "Tandrel/Kit/PasswordExportPicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItemGrabResult>
#include <QTest>
#include <QUuid>

namespace tandrel::test {

namespace {

// Moves most members out of options, so the caller can't read those again; runScheduledAtOnce is
// left untouched for the constructor.
AppModel::Environment environmentIn(const QString& folder, SystemEvents& events, std::shared_ptr<UrlOpener> opener,
    WindowHarness::Options& options)
{
    AppModel::Environment environment;
    environment.supportFolder = folder + QStringLiteral("/support");
    // The log has to be on disk before the model is built. A short write aborts the run, so no
    // test starts from a truncated log.
    if (!options.activity.isEmpty()) {
        QDir().mkpath(environment.supportFolder);
        QFile file(environment.supportFolder + QStringLiteral("/activity.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(options.activity) != options.activity.size())
            qFatal("WindowHarness: the activity log could not be written");
    }
    environment.home = folder;
    JSONObject info = std::move(options.info);
    info.insert({ { QStringLiteral("CFBundleIdentifier"), JSONValue(QStringLiteral("app.tandrel.windows")) },
        { QStringLiteral("CFBundleName"), JSONValue(QStringLiteral("Tandrel")) } });
    environment.info = AppInfo(std::move(info));
    environment.keychain = options.keychain ? std::move(options.keychain) : std::make_shared<MemoryKeychain>();
    environment.authentication = std::move(options.authentication);
    environment.defaults = std::make_shared<MemoryDefaults>();
    environment.transport = std::make_shared<NetworkTransport>();
    // Kept as a plain pointer: the harness declares m_events before m_model, so the events outlive
    // the model.
    environment.events = &events;
    environment.opener = std::move(opener);
    std::shared_ptr<Workspace> workspace = std::move(options.workspace);
    if (!workspace)
        workspace = std::make_shared<DesktopWorkspace>(folder + QStringLiteral("/platform"), folder);
    environment.actions = std::make_shared<MacActions>(Programs(std::move(options.programs)), std::make_shared<ProcessRunner>(), std::move(workspace));
    // Runs last, so it sees the finished defaults and can replace any of them. The constructor
    // sets exports afterwards, so a value given here for that field is overwritten.
    if (options.adjust)
        options.adjust(environment);
    return environment;
}

// Walks depth first, testing the item itself before its children. With first set, hidden items
// match too and the walk stops at the first hit; otherwise it gathers visible matches and still
// descends through hidden or matching items.
void collect(QQuickItem* item, const QString& objectName, std::vector<QQuickItem*>& found, bool first)
{
    if (item->objectName() == objectName && (first || item->isVisible()))
        found.push_back(item);
    if (first && !found.empty())
        return;
    for (QQuickItem* child : item->childItems()) {
        collect(child, objectName, found, first);
        if (first && !found.empty())
            return;
    }
}

} // namespace

WindowHarness::Options WindowHarness::pairedOptions()
{
    Options options;
    // Needs the keychain and identifier that environmentIn() has already set, and saves the token
    // into whichever keychain the options chose. A test that assigns its own adjust to the
    // returned options replaces this step and loses the pairing.
    options.adjust = [](AppModel::Environment& environment) {
        JSONObject members = environment.info.members();
        members.insert({ QStringLiteral("BridgeConnectorURL"), JSONValue(QStringLiteral("https://127.0.0.1:9")) });
        environment.info = AppInfo(members);
        KeychainTokenStore::deviceToken(environment.keychain, environment.info.identifier()).save(QStringLiteral("device-1"));
    };
    return options;
}

WindowHarness::WindowHarness()
    : WindowHarness(Options {})
{
}

WindowHarness::WindowHarness(Options options)
    : m_opener(std::make_shared<MemoryUrlOpener>())
    , m_dialogs(std::make_shared<FakeDialogs>())
{
    AppModel::Environment environment = environmentIn(m_folder.path(), m_events, m_opener, options);
    // The lambda captures this, not the router, because m_router is still null here; it must not
    // run before the router is made below.
    environment.exports = std::make_shared<PasswordExportPicker>(
        m_dialogs, [this] { m_router->activateApp(); }, DesktopTrash(trash()));
    m_model = std::make_unique<AppModel>(std::move(environment));
    WindowRouter::Schedule schedule;
    if (options.runScheduledAtOnce) {
        // The step runs inside the scheduling call, before it returns, so its effects are visible
        // to the test without waiting out the delay.
        schedule = [this](std::chrono::milliseconds delay, std::function<void()> step) {
            m_scheduled.push_back(delay);
            step();
        };
    }
    m_router = std::make_unique<WindowRouter>(m_engine, std::move(schedule));
    m_environment = std::make_unique<AppEnvironment>(*m_model, *m_router);
    m_environment->setDialogs(m_dialogs);
    m_router->setActivation([this] {
        ++m_activations;
        if (m_onActivation)
            m_onActivation();
    });
    AppEnvironment::attach(m_engine, *m_environment);
}

WindowHarness::~WindowHarness()
{
    // The windows go before the environment they read.
    m_router->closeAll();
    m_loaded.clear();
    m_loadWindows.clear();
}

QQuickWindow* WindowHarness::open(const QString& scene)
{
    QQuickWindow* window = m_router->open(scene);
    if (window) {
        window->show();
        waitFor([window] { return window->isExposed(); }, 2000);
        wait(0);
    }
    return window;
}

QQuickItem* WindowHarness::load(const QString& qml, int width, int height)
{
    QQmlComponent component(&m_engine);
    component.setData(("import QtQuick\nimport TandrelDesign\nimport TandrelWindows\n" + qml).toUtf8(), QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        m_errors = component.errorString();
        return nullptr;
    }
    auto window = std::make_unique<QQuickWindow>();
    window->resize(width, height);
    // This sets the visual parent only; the object stays owned by the unique_ptr that moves into
    // m_loaded.
    item->setParentItem(window->contentItem());
    window->show();
    waitFor([&] { return window->isExposed(); }, 2000);
    wait(0);
    // The item goes before the window that draws it.
    m_loadWindows.push_back(std::move(window));
    m_loaded.push_back(std::move(object));
    return item;
}

QQuickItem* WindowHarness::find(QQuickItem* within, const QString& objectName)
{
    if (!within)
        return nullptr;
    std::vector<QQuickItem*> found;
    collect(within, objectName, found, true);
    return found.empty() ? nullptr : found.front();
}

QQuickItem* WindowHarness::find(QQuickWindow* window, const QString& objectName)
{
    // A popup's items hang from the window's overlay, under the content item.
    return window ? find(window->contentItem(), objectName) : nullptr;
}

std::vector<QQuickItem*> WindowHarness::findAll(QQuickItem* within, const QString& objectName)
{
    std::vector<QQuickItem*> found;
    if (within)
        collect(within, objectName, found, false);
    return found;
}

void WindowHarness::click(QQuickItem* item)
{
    // Positioners lay out their children only when the next frame is prepared: lay out the item's
    // ancestors now, outermost first, so the press lands where the item will be drawn.
    std::vector<QQuickItem*> chain;
    for (QQuickItem* ancestor = item; ancestor; ancestor = ancestor->parentItem())
        chain.push_back(ancestor);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->ensurePolished();
    // An 80 by 20 item at scene position (10, 30) is pressed at (50, 40). The window delivers the
    // press by position, so an item covering that point receives it instead.
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    wait(0);
}

void WindowHarness::type(QQuickItem* item, const QString& text)
{
    item->forceActiveFocus();
    // Key_unknown means the characters arrive as text alone; handlers that look for a key code
    // such as Return won't match.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, item->window(), Qt::Key_unknown, QString(character), Qt::NoModifier);
    wait(0);
}

bool WindowHarness::waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before any events run, so one that already holds returns at once,
    // and it is tested again after the last pass before giving up.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void WindowHarness::wait(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The body comes first so that wait(0) still makes one pass over pending events, which the
    // other helpers rely on.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (timer.elapsed() < milliseconds);
}

QImage WindowHarness::grab(QQuickWindow* window)
{
    wait(0);
    return window->grabWindow();
}

QByteArray WindowHarness::activityFile(int count, const QDateTime& newest)
{
    QJsonArray entries;
    // With a count of 3, the entries read number 3 at newest, number 2 a minute earlier and number
    // 1 two minutes earlier; a count of 0 gives an empty array.
    for (int i = 0; i < count; ++i) {
        entries.append(QJsonObject { { QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { QStringLiteral("at"), newest.addSecs(-60 * i).toUTC().toString(Qt::ISODateWithMs) },
            { QStringLiteral("kind"), QStringLiteral("action") },
            { QStringLiteral("text"), QStringLiteral("Opened the note number %1").arg(count - i) } });
    }
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

QRgb WindowHarness::pixel(QQuickItem* item, QPointF at)
{
    const QImage image = grab(item->window());
    // The grab is in device pixels: scene point (30, 35) at a ratio of 2 reads pixel (60, 70). The
    // point must fall inside the window.
    const QPointF scene = item->mapToScene(at) * item->window()->devicePixelRatio();
    return image.pixel(scene.toPoint());
}

} // namespace tandrel::test
