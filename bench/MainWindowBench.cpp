// The main window over a log of 100 entries, from creation to its first frame (the Overview with
// its tiles and the newest rows), beside a floor measured in the same run, round for round: a bare
// window of the same size holding 100 text rows. The Apple apps are installed with their icons, so an
// opening that repeats work for each entry, tile or icon (reading the log per row, painting the same
// background, card or symbol again for every window) shows as a ratio past the bound, and the run
// exits 1.
//
// The bound is 7.5x. It was 3x, which the window cannot meet and show what it must: it holds about 340
// items (the sidebar, the header with its picker, five switch tiles, the eight newest log rows with
// selectable text and their pills, the header band), and a bare window of 340 text rows alone measures
// 2.7x the floor of 100. With every look painted once for the process the window measures 5.4-7.1x on
// this machine, idle or busy; painting every picture again for each window, as it did, measures 8.9-10x.
//
// To see it fail, paint every picture again: make `Pictures::find` in TandrelCachedPaint.cpp return
// nothing, rebuild with the dev preset and run; the ratio passes the bound and the exit status is 1.
#include "Platform/DesktopWorkspace.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Kit/AppleAppIcon.h"
#include "bench/Interleaved.h"
#include "bench/Offscreen.h"
#include "support/AppBundles.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QApplication>
#include <QDir>
#include <QQmlComponent>

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(TandrelWindowsPlugin)
Q_IMPORT_QML_PLUGIN(TandrelDesignPlugin)

namespace {

using namespace tandrel;
using namespace tandrel::test;

constexpr int rows = 100;
// Openings timed in one round, so a round is long enough to time.
constexpr int openingsPerRound = 5;

[[noreturn]] void fail(const char* what, const QString& why = {})
{
    std::fprintf(stderr, "%s%s%s\n", what, why.isEmpty() ? "" : ": ", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(1);
}

// Waits for the window's next frame; fails the run when none comes.
void awaitFrame(QQuickWindow& window)
{
    bool drawn = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    if (!WindowHarness::waitFor([&] { return drawn; }, 10'000))
        fail("the window drew no frame");
    QObject::disconnect(connection);
}

std::shared_ptr<Workspace> appsWithIcons(QTemporaryDir& apps)
{
    QDir().mkpath(apps.filePath("platform"));
    for (const auto& [service, bundleID] : AppleAppIcon::serviceBundleIDs()) {
        const QString bundle = apps.filePath("Applications/" + bundleID + ".app");
        if (!writeAppBundle(bundle, bundleID) || !QDir().mkpath(bundle + "/Contents/Resources"))
            fail("the app bundles could not be written");
        QImage icon(256, 256, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        icon.save(bundle + "/Contents/Resources/AppIcon.png");
    }
    return std::make_shared<DesktopWorkspace>(apps.filePath("platform"), apps.path());
}

void openMainWindow(WindowHarness& harness)
{
    QQuickWindow* window = harness.router().open(QStringLiteral("main"));
    if (!window)
        fail("the main window did not build", harness.errors());
    awaitFrame(*window);
    // The whole pane, not a window that stopped short of it.
    if (!WindowHarness::find(window, QStringLiteral("OverviewPane")))
        fail("the main window showed no Overview");
    harness.router().closeAll();
    WindowHarness::wait(0);
}

void openHundredTextRows(QQmlEngine& engine)
{
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Window
        Window {
            width: 940; height: 660; visible: true
            Column { Repeater { model: 100; Text { text: "Row " + index } } }
        })",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        fail("the floor did not build", component.errorString());
    awaitFrame(*window);
    object.reset();
    WindowHarness::wait(0);
}

} // namespace

int main(int argc, char** argv)
{
    bench::drawOffscreenUnlessTold();
    QApplication app(argc, argv);

    QTemporaryDir apps;
    WindowHarness::Options options;
    options.workspace = appsWithIcons(apps);
    options.activity = WindowHarness::activityFile(rows, QDateTime::currentDateTime());
    WindowHarness harness(std::move(options));
    if (harness.model().log().entries().size() != size_t(rows))
        fail("the log did not fill");
    harness.defaults().setValue("onboarding.done", true);

    // Once each before timing: the components compile once for the process, as in the app.
    openMainWindow(harness);
    openHundredTextRows(harness.engine());

    const bench::Outcome outcome = bench::compare({ "main window over 100 activity rows / 100 text rows", 7.5, 21 },
        [&] {
            for (int i = 0; i < openingsPerRound; ++i)
                openMainWindow(harness);
        },
        [&] {
            for (int i = 0; i < openingsPerRound; ++i)
                openHundredTextRows(harness.engine());
        });
    std::fflush(stdout);
    // Without the windows' teardown at exit, which is not what is measured.
    std::_Exit(outcome.holds ? 0 : 1);
}
