// The Activity pane, each figure beside its floor from the same run.
// Opening: the pane over a full log (1000 entries, the log's cap) against the same pane over one
// screen of entries (20), from creation to the first frame. A list that built every row, rather
// than the rows on screen, would take about fifty times as long over the full log: the target is
// within 2x.
// Grouping: the days of 10 000 entries, one every twelve hours (5000 days), against one plain pass
// that only finds each entry's day in the zone, the work no grouping can skip. A grouping that
// searched its days one by one for every entry, or copied the list per day, grows with the square
// of the days and shows far past the target of within 5x. The run checks that every entry was
// grouped, so no case is skipped. Each pair runs in interleaved rounds; exits 1 past a bound (try a
// `usleep(100000)` in `ActivityPaneModel::days` to see it).
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Panes/ActivityPaneModel.h"
#include "bench/Interleaved.h"
#include "bench/Offscreen.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QApplication>
#include <QQmlComponent>

#include <QtQml/qqmlextensionplugin.h>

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

// From creation to the pane's first frame; the window is gone before the next round.
void openPane(WindowHarness& harness)
{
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
    object.reset();
    WindowHarness::wait(0);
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

size_t groupDays()
{
    const auto days = ActivityPaneModel::days(manyEntries(), ActivityPaneModel::Filter::all, zone);
    size_t grouped = 0;
    for (const auto& day : days)
        grouped += day.entries.size();
    if (grouped != manyEntries().size())
        fail("not every entry was grouped");
    return days.size();
}

qint64 findEachDay()
{
    qint64 sum = 0;
    for (const ActivityLog::Entry& entry : manyEntries())
        sum += entry.at.toTimeZone(zone).date().toJulianDay();
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    bench::drawOffscreenUnlessTold();
    QApplication app(argc, argv);
    WindowHarness& full = harnessWith(ActivityLog::entryLimit);
    WindowHarness& oneScreen = harnessWith(20);
    qint64 sink = 0;
    bool holds = bench::compare({ "activity pane opening, 1000 entries / 20", 2, 9 }, [&] { openPane(full); },
                                [&] { openPane(oneScreen); })
                     .holds;
    holds &= bench::compare({ "grouping 10 000 entries / one pass", 5, 9 }, [&] { sink += qint64(groupDays()); },
                            [&] { sink += findEachDay(); })
                 .holds;
    std::printf("(%lld)\n", static_cast<long long>(sink % 2));
    std::fflush(stdout);
    // Without the windows' teardown, which the figures do not need.
    std::_Exit(holds ? 0 : 1);
}
