/*
 * Runs the helper's live link to the service and the job pipeline behind it. The first start
 * builds the pipeline, which is kept for the runner's lifetime; each start after a stop makes a
 * new connection to it. Jobs go from the connection through the handler to the job runner and its
 * registered executor. The shared box holds the current connection, so the result sink can find it
 * across restarts.
 */
#include "TandrelHome/HomeLinkRunner.h"

#include "DeviceBridge/Cloud/ConnectionBox.h"
#include "DeviceBridge/Cloud/HTTPResultSink.h"
#include "DeviceBridge/Cloud/JobRunnerLink.h"
#include "DeviceBridge/Cloud/SocketFirstSink.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/JobLedger.h"
#include "DeviceBridge/Pipeline/JobRunner.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "HomeHelperKit/RemoteOnlyApprover.h"
#include "Platform/DurableFile.h"
#include "TandrelHome/HomeExecutor.h"

#include <QDateTime>

namespace tandrel {

HomeLinkRunner::HomeLinkRunner(DeviceAPI api, QString homePath, QString supportFolder, Observer observer,
    DeviceConnection::Timing timing)
    : m_api(std::move(api))
    , m_homePath(std::move(homePath))
    , m_supportFolder(std::move(supportFolder))
    , m_observer(std::move(observer))
    , m_timing(timing)
    , m_box(std::make_shared<ConnectionBox>())
{
}

HomeLinkRunner::~HomeLinkRunner()
{
    // The observer is cleared before stopping, so its owner, which may be going away too, hears
    // nothing more.
    if (m_connection) {
        m_connection->observe({});
        m_connection->stop();
    }
}

void HomeLinkRunner::build()
{
    // A later start reuses the same ledger, policy and executor.
    if (m_runner)
        return;
    const auto milliseconds = [] { return double(QDateTime::currentMSecsSinceEpoch()); };
    // The policy counts in seconds and the runner in milliseconds: 1500 ms is 1.5 here.
    const auto seconds = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000; };
    // Nobody can tap "always allow" here: the helper remembers no allowances.
    auto alwaysAllowed = std::make_shared<MemoryAlwaysAllowStore>();
    auto policy = std::make_shared<ApprovalPolicy>(alwaysAllowed, ApprovalPolicy::defaultRules(), seconds);
    auto registry = std::make_shared<ExecutorRegistry>();
    registry->registerExecutor(std::make_shared<HomeExecutor>(m_homePath));
    // Made durably, so the ledger's folder outlasts a power cut soon after the first start.
    try {
        DurableFile::makeFolder(m_supportFolder);
    } catch (const DurableFile::Error& error) {
        // A folder that can't be made is only warned about, and the build goes on.
        qWarning("Tandrel: %s", error.what());
    }
    auto ledger = std::make_shared<JobLedger>(SQLiteLedgerStorage::inFolder(m_supportFolder));
    // The sink gets the box rather than a connection, because none exists yet and stop will
    // replace it.
    m_runner = std::make_shared<JobRunner>(registry, policy, alwaysAllowed, ledger,
        std::make_shared<RemoteOnlyApprover>(), std::make_shared<SocketFirstSink>(HTTPResultSink(m_api), m_box),
        std::make_shared<DeviceAPI>(m_api), milliseconds);
    m_handler = std::make_shared<JobRunnerLink>(m_runner);
    m_capabilities = registry->capabilities();
}

QCoro::Task<void> HomeLinkRunner::start()
{
    if (m_connection)
        co_return;
    build();
    m_connection = std::make_unique<DeviceConnection>(m_api, m_handler, m_capabilities, QStringList(), m_timing);
    // The box and the observer are set before the connection starts, so its first result and first
    // state have somewhere to go.
    m_box->connection = m_connection.get();
    m_connection->observe(m_observer);
    m_connection->start();
}

QCoro::Task<void> HomeLinkRunner::stop()
{
    if (!m_connection)
        co_return;
    // Stopped while still observed, unlike in the destructor, so a state that stop reports
    // directly still reaches the observer.
    m_connection->stop();
    m_connection->observe({});
    // Emptied before the connection is given up, so the sink isn't left with a dangling pointer.
    // The release below also makes m_connection null, which lets start run again.
    m_box->connection = nullptr;
    // Deleted from the event loop: the connection may be what called in here.
    m_connection.release()->deleteLater();
}

} // namespace tandrel
