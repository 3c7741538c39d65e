// The Activity pane, each figure beside its floor from the same run.
// Opening: the pane over a full log (1000 entries, the log's cap) against the same pane over one
// screen of entries (20), from creation to the first frame. A list that built every row, rather
// than the rows on screen, would take about fifty times as long over the full log: the target is
// within 2x.
// Grouping: the days of 10 000 entries, one every twelve hours (5000 days), against one plain pass
// that only finds each entry's day in the zone, the work no grouping can skip. A grouping that
// searched its days one by one for every entry, or copied the list per day, grows with the square
// of the days and shows far past the target of within 5x. The run checks that every entry was
// grouped, so no case is skipped.
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Panes/ActivityPaneModel.h"
#include "bench/RatioReporter.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QApplication>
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

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

WindowHarness& harnessWith(int entries)
{
    WindowHarness::Options options;
    options.activity = WindowHarness::activityFile(entries, QDateTime::currentDateTime());
    auto* harness = new WindowHarness(std::move(options)); // kept for the run
    if (harness->model().log().entries().size() != size_t(entries))
        fail("the log did not fill");
    return *harness;
}

void openPane(benchmark::State& state, WindowHarness& harness)
{
    for (auto _ : state) {
        QQmlComponent component(&harness.engine());
        component.setData(R"(
            import QtQuick
            import QtQuick.Window
            import TandrelWindows
            Window { width: 940; height: 600; visible: true; ActivityPane { anchors.fill: parent } })",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        if (!window)
            fail(qPrintable(component.errorString()));
        bool drawn = false;
        QObject::connect(window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
        if (!WindowHarness::waitFor([&] { return drawn; }, 10'000))
            fail("the pane drew no frame");
        state.PauseTiming();
        object.reset();
        WindowHarness::wait(0);
        state.ResumeTiming();
    }
}

void openFullLog(benchmark::State& state)
{
    static WindowHarness& harness = harnessWith(ActivityLog::entryLimit);
    openPane(state, harness);
}

void openOneScreen(benchmark::State& state)
{
    static WindowHarness& harness = harnessWith(20);
    openPane(state, harness);
}

const ActivityLog::Entries& manyEntries()
{
    static const ActivityLog::Entries entries = [] {
        ActivityLog::Entries list;
        const QDateTime newest(QDate(2026, 11, 26), QTime(15, 0), QTimeZone::utc());
        for (int i = 0; i < 10'000; ++i)
            list.push_back({ QUuid::createUuid(), newest.addSecs(-qint64(i) * 12 * 3600), ActivityLog::Kind(i % 6), QStringLiteral("Entry") });
        return list;
    }();
    return entries;
}

const QTimeZone zone("Europe/Berlin");

void groupDays(benchmark::State& state)
{
    for (auto _ : state) {
        const auto days = ActivityPaneModel::days(manyEntries(), ActivityPaneModel::Filter::all, zone);
        size_t grouped = 0;
        for (const auto& day : days)
            grouped += day.entries.size();
        if (grouped != manyEntries().size())
            fail("not every entry was grouped");
        benchmark::DoNotOptimize(days.data());
    }
}

void findEachDay(benchmark::State& state)
{
    for (auto _ : state) {
        qint64 sum = 0;
        for (const ActivityLog::Entry& entry : manyEntries())
            sum += entry.at.toTimeZone(zone).date().toJulianDay();
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(openFullLog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openOneScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(groupDays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(findEachDay)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    const auto ratio = [&](const char* what, const char* ours, const char* floor, const char* target) {
        const std::string a = std::string(ours) + "/real_time";
        const std::string b = std::string(floor) + "/real_time";
        if (reporter.times.count(a) && reporter.times.count(b))
            std::printf("%s: %.2f ms, floor %.2f ms, ratio %.2fx (target: %s)\n", what, reporter.times[a], reporter.times[b],
                reporter.times[a] / reporter.times[b], target);
    };
    ratio("opening over 1000 entries, floor 20 entries", "openFullLog", "openOneScreen", "within 2x");
    ratio("grouping 10 000 entries, floor one pass", "groupDays", "findEachDay", "within 5x");
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0);
}
