#pragma once

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/DeviceConnection.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace tandrel {

class ConnectionBox;
class LinkHandler;

// The one live link of the app to the service: owns the connection and the box the result sink finds
// it in, and replaces the connection when the capabilities it announces change. Reports the
// connection's state; `unpaired` means the service refused the device token, which the connection
// has deleted.
class LiveLink : public QObject {
    Q_OBJECT
public:
    LiveLink(DeviceAPI api, DeviceConnection::Timing timing, QObject* parent = nullptr);
    ~LiveLink() override;

    const std::shared_ptr<ConnectionBox>& box() const { return m_box; }
    // The capabilities the open link announced last; none before the first.
    const std::optional<QStringList>& announced() const { return m_announced; }

    // Opens a link that delivers jobs to `handler` and announces `capabilities`, in place of any
    // link open now.
    void start(std::shared_ptr<LinkHandler> handler, QStringList capabilities);
    // Replaces the open link with one that announces `capabilities` when they differ from the
    // announced ones; nothing without an open link.
    void announce(const QStringList& capabilities);
    // Closes the link and forgets it.
    void drop();
    // One liveness check while online, else an immediate reconnect; stopping closes the link until
    // the next nudge.
    void nudge();
    void stop();

signals:
    void stateChanged(DeviceConnection::State state);

private:
    DeviceAPI m_api;
    DeviceConnection::Timing m_timing;
    std::shared_ptr<ConnectionBox> m_box;
    std::shared_ptr<LinkHandler> m_handler;
    std::unique_ptr<DeviceConnection> m_connection;
    std::optional<QStringList> m_announced;
};

} // namespace tandrel
