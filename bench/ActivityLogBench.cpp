// The activity log's cost must not grow as the log fills. Three comparisons, each a full log (1000
// entries, the limit, so every add also drops the oldest) against the same work on an empty one, in
// alternating rounds of one run (bench/Interleaved.h); the program exits 1 when one misses its bound.
//
// burst: 100 adds and the flush that puts them on disk, counting the CPU time of every thread (the
//   file is written on the log's own writer thread), within 1.3x. A log that encoded or formatted
//   all its entries again for each add or for the write would take several times as long.
// job: a job through the real link (TLS WebSocket on loopback, claim, ledger, runner) whose executor
//   logs one line, ten jobs a round, wall clock, within 1.2x.
// pane: the Activity pane open in a window (offscreen, software renderer): an add until the window's
//   next frame, five a round, wall clock, within 2x. The empty side starts from one screen of
//   entries (20), since an empty log shows the empty state instead of the list; it grows by the
//   adds. Before the timing, the run checks that an add neither resets the pane's list nor makes
//   more than one row, and it checks again that nothing reset while timed.
//
// To see a comparison fail, slow its full-log case: a `std::this_thread::sleep_for(20ms)` in
// `jobRound` or `paneRound` for the full log; for burst, whose clock is CPU time that a sleep does
// not spend, a busy loop of a few milliseconds in `burstRound`.

#include "DeviceBridge/Cloud/ConnectionBox.h"
#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/DeviceConnection.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/JobPipeline.h"
#include "Tandrel/Panes/ActivityPaneModel.h"
#include "bench/Interleaved.h"
#include "bench/Offscreen.h"
#include "support/FakeExecutor.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QApplication>
#include <QTemporaryDir>

#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(TandrelWindowsPlugin)
Q_IMPORT_QML_PLUGIN(TandrelDesignPlugin)

namespace {

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

constexpr int rounds = 21;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// A log in a folder of its own, holding `count` entries on disk already.
struct Log {
    QTemporaryDir folder;
    std::shared_ptr<ActivityLog> log;

    explicit Log(int count)
        : log(std::make_shared<ActivityLog>(folder.path()))
    {
        for (int i = 0; i < count; ++i)
            log->add(ActivityLog::Kind::action, QStringLiteral("Ran the shortcut “Morning brief” with its usual note %1").arg(i));
        if (!log->flush() || log->entries().size() != size_t(count))
            fail("the log did not fill");
    }
};

bool burst()
{
    Log full(ActivityLog::entryLimit);
    // A fresh empty log for every round, made before the timing.
    std::vector<std::unique_ptr<Log>> empties;
    for (int i = 0; i < rounds; ++i)
        empties.push_back(std::make_unique<Log>(0));
    size_t nextEmpty = 0;
    const auto burstRound = [](ActivityLog& log) {
        for (int i = 0; i < 100; ++i)
            log.add(ActivityLog::Kind::action, QStringLiteral("Quit Notes"));
        if (!log.flush())
            fail("the burst was not written");
    };
    const bench::Outcome outcome = bench::compare({ "burst", 1.3, rounds, bench::Clock::processCPU },
        [&] { burstRound(*full.log); }, [&] { burstRound(*empties[nextEmpty++]->log); });
    if (full.log->entries().size() != size_t(ActivityLog::entryLimit))
        fail("the full log did not stay full");
    return outcome.holds;
}

bool job()
{
    QTemporaryDir support;
    TestService service;
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    WebSocketPeer peer(service);
    bool answered = false;
    peer.onText([&](WebSocketPeer::Link&, const QByteArray& text) {
        if (text.startsWith(R"({"jobId":")") && text.endsWith(R"(","type":"got"})")) {
            const QByteArray id = text.mid(10, text.size() - 10 - 15);
            peer.sendText(R"({"type":"claimed","jobId":")" + id + "\"}");
        } else if (text.contains(R"("type":"result")")) {
            answered = true;
        }
    });

    Log full(ActivityLog::entryLimit);
    std::vector<std::unique_ptr<Log>> empties;
    for (int i = 0; i < rounds; ++i)
        empties.push_back(std::make_unique<Log>(0));
    ActivityLog* current = full.log.get();
    const JobKind kind("bench.log");
    auto executor = std::make_shared<FakeExecutor>(std::vector<JobKind> { kind });
    executor->beforeRun = [&current](const Job&) -> QCoro::Task<void> {
        current->add(ActivityLog::Kind::action, QStringLiteral("Ran the shortcut “Morning brief”"));
        co_return;
    };

    const DeviceAPI api(service.url(), std::make_shared<NetworkTransport>(),
        std::make_shared<MemoryTokenStore>(QStringLiteral("device-token")));
    auto box = std::make_shared<ConnectionBox>();
    const JobPipeline pipeline = JobPipeline::make(
        api,
        [&](ExecutorRegistry& registry, ApprovalPolicy& policy) {
            registry.registerExecutor(executor);
            policy.setRule(ApprovalRule::serverFlag(), kind);
        },
        std::make_shared<MemoryAlwaysAllowStore>(), box, full.log, support.path());
    DeviceConnection connection(api, pipeline.link, pipeline.registry->capabilities(), {},
        LinkTiming { 3600s, 3600s, 60s, 1ms }, [] { return 0.0; });
    box->connection = &connection;
    connection.start();
    if (!WebSocketPeer::waitUntil([&] { return connection.state() == DeviceConnection::State::online; }))
        fail("the link did not come up");

    int next = 0;
    const auto jobRound = [&](ActivityLog& log) {
        current = &log;
        for (int i = 0; i < 10; ++i) {
            answered = false;
            peer.sendText(R"({"type":"job","job":{"id":"job-)" + QByteArray::number(next++)
                + R"(","kind":"bench.log","args":{},"needsConfirm":false,"expiresAt":4000000000000}})");
            if (!WebSocketPeer::waitUntil([&] { return answered; }, 30000))
                fail("a job was not answered");
        }
    };
    size_t nextEmpty = 0;
    const bench::Outcome outcome = bench::compare({ "job", 1.2, rounds, bench::Clock::wall },
        [&] { jobRound(*full.log); }, [&] { jobRound(*empties[nextEmpty++]->log); });
    if (executor->runs != next)
        fail("not every job ran");
    connection.stop();
    return outcome.holds;
}

// The Activity pane in a window over a log of `entries`, drawn once.
struct OpenPane {
    WindowHarness harness;
    QQuickItem* pane = nullptr;
    bool drawn = false;
    int resets = 0;

    explicit OpenPane(int entries)
        : harness({ .activity = WindowHarness::activityFile(entries, QDateTime::currentDateTime()) })
    {
        if (harness.model().log().entries().size() != size_t(entries))
            fail("the log did not fill");
        pane = harness.load(QStringLiteral("ActivityPane { width: 940; height: 600 }"), 940, 600);
        if (!pane)
            fail(qPrintable(harness.errors()));
        QObject::connect(pane->window(), &QQuickWindow::frameSwapped, [this] { drawn = true; });
        auto* model = qobject_cast<ActivityPaneModel*>(pane->property("model").value<QObject*>());
        if (!model)
            fail("the pane has no model");
        QObject::connect(model->rows(), &QAbstractItemModel::modelReset, [this] { ++resets; });
        WindowHarness::wait(100);
    }

    // One add until the next frame.
    void add()
    {
        drawn = false;
        harness.model().log().add(ActivityLog::Kind::action, QStringLiteral("Ran the shortcut “Morning brief”"));
        if (!WindowHarness::waitFor([this] { return drawn; }, 10'000))
            fail("the pane drew no frame after an add");
    }

    // Rows made by an add: those without the mark every row had before it.
    int rowsMadeByAnAdd()
    {
        for (QQuickItem* row : WindowHarness::findAll(pane, "activityRow"))
            row->setProperty("madeBefore", true);
        add();
        int made = 0;
        for (QQuickItem* row : WindowHarness::findAll(pane, "activityRow"))
            made += row->property("madeBefore").isValid() ? 0 : 1;
        return made;
    }
};

bool pane()
{
    OpenPane full(ActivityLog::entryLimit);
    OpenPane screen(20);
    for (int i = 0; i < 10; ++i) {
        if (full.rowsMadeByAnAdd() > 1)
            fail("an add made more than one row");
    }
    if (full.resets != 0)
        fail("an add reset the pane's list");
    const auto paneRound = [](OpenPane& open) {
        for (int i = 0; i < 5; ++i)
            open.add();
    };
    const bench::Outcome outcome = bench::compare({ "pane", 2, rounds, bench::Clock::wall },
        [&] { paneRound(full); }, [&] { paneRound(screen); });
    if (full.resets != 0 || screen.resets != 0)
        fail("an add reset the pane's list while timed");
    return outcome.holds;
}

} // namespace

int main(int argc, char** argv)
{
    bench::drawOffscreenUnlessTold();
    QApplication app(argc, argv);
    bool holds = burst();
    holds = job() && holds;
    holds = pane() && holds;
    std::fflush(stdout);
    // Qt's network and render threads may still run; the figures are out.
    std::_Exit(holds ? 0 : 1);
}
