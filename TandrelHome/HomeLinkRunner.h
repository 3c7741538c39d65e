#pragma once

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/DeviceConnection.h"
#include "HomeHelperKit/HelperLinkRunner.h"

#include <QString>

#include <functional>
#include <memory>

namespace tandrel {

class ConnectionBox;
class JobRunner;
class LinkHandler;

// The helper's live link to the service under its own device token: its Apple Home jobs run through
// a job runner on a ledger of its own, and a job that needs a tap waits for another device to approve
// it (this one has no approval screen). The link announces what the helper can do ("home").
class HomeLinkRunner : public HelperLinkRunner {
public:
    // Told every state of the link.
    using Observer = std::function<void(DeviceConnection::State)>;

    HomeLinkRunner(DeviceAPI api, QString homePath, QString supportFolder, Observer observer = {},
        DeviceConnection::Timing timing = {});
    ~HomeLinkRunner() override;

    QCoro::Task<void> start() override;
    QCoro::Task<void> stop() override;

    bool isRunning() const { return m_connection != nullptr; }

private:
    void build();

    DeviceAPI m_api;
    QString m_homePath;
    QString m_supportFolder;
    Observer m_observer;
    DeviceConnection::Timing m_timing;
    std::shared_ptr<ConnectionBox> m_box;
    std::shared_ptr<JobRunner> m_runner;
    std::shared_ptr<LinkHandler> m_handler;
    QStringList m_capabilities;
    std::unique_ptr<DeviceConnection> m_connection;
};

} // namespace tandrel
