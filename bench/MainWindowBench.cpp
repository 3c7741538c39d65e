// Opening the main window over a built model, from creation to its first frame, beside a floor
// measured in the same run: a bare window of the same size holding 100 text rows. The model holds a
// full activity log (1000 entries) and the Apple apps installed with their icons, so an opening that
// repeats work for each entry, tile or icon (reading the log per row, asking the workspace per
// icon) shows as a ratio well past the target.
#include "Platform/DesktopWorkspace.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Kit/AppleAppIcon.h"
#include "bench/RatioReporter.h"
#include "support/AppBundles.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>

#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(TandrelWindowsPlugin)
Q_IMPORT_QML_PLUGIN(TandrelDesignPlugin)

namespace {

using namespace tandrel;
using namespace tandrel::test;

// Waits for the window's first frame after it was shown; fails the run when none comes.
void awaitFirstFrame(QQuickWindow& window)
{
    bool drawn = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    if (!WindowHarness::waitFor([&] { return drawn; }, 10'000)) {
        std::fprintf(stderr, "the window drew no frame\n");
        std::exit(1);
    }
    QObject::disconnect(connection);
}

WindowHarness& builtModel()
{
    static QTemporaryDir apps;
    static const auto workspace = [] {
        QDir().mkpath(apps.filePath("platform"));
        for (const auto& [service, bundleID] : AppleAppIcon::serviceBundleIDs()) {
            const QString bundle = apps.filePath("Applications/" + bundleID + ".app");
            if (!writeAppBundle(bundle, bundleID) || !QDir().mkpath(bundle + "/Contents/Resources"))
                std::exit(1);
            QImage icon(256, 256, QImage::Format_ARGB32);
            icon.fill(Qt::blue);
            icon.save(bundle + "/Contents/Resources/AppIcon.png");
        }
        return std::make_shared<DesktopWorkspace>(apps.filePath("platform"), apps.path());
    }();
    static WindowHarness harness(WindowHarness::Options { workspace, true });
    static const bool filled = [] {
        harness.defaults().setValue("onboarding.done", true);
        for (int i = 0; harness.model().log().entries().size() < std::size_t(ActivityLog::entryLimit); ++i)
            harness.model().log().add(ActivityLog::Kind::action, QStringLiteral("Opened the note number %1").arg(i));
        return true;
    }();
    (void)filled;
    return harness;
}

void openMainWindow(benchmark::State& state)
{
    WindowHarness& harness = builtModel();
    for (auto _ : state) {
        QQuickWindow* window = harness.router().open(QStringLiteral("main"));
        if (!window) {
            std::fprintf(stderr, "the main window did not build: %s\n", qPrintable(harness.errors()));
            std::exit(1);
        }
        awaitFirstFrame(*window);
        state.PauseTiming();
        harness.router().closeAll();
        WindowHarness::wait(0);
        state.ResumeTiming();
    }
}

void openHundredTextRows(benchmark::State& state)
{
    WindowHarness& harness = builtModel();
    for (auto _ : state) {
        QQmlComponent component(&harness.engine());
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
        if (!window) {
            std::fprintf(stderr, "the floor did not build: %s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        awaitFirstFrame(*window);
        state.PauseTiming();
        object.reset();
        WindowHarness::wait(0);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(openMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openHundredTextRows)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* window = "openMainWindow/real_time";
    const char* floor = "openHundredTextRows/real_time";
    if (reporter.times.count(window) && reporter.times.count(floor)) {
        std::printf("main window: %.2f ms, 100 text rows: %.2f ms, ratio %.2fx (target: within 3x)\n",
            reporter.times[window], reporter.times[floor], reporter.times[window] / reporter.times[floor]);
    }
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0);
}
