/*
 * Holds at most one connection and keeps the shared box pointing at it. A stopped connection can
 * be nudged back, but a dropped one needs a new start.
 */
#include "Tandrel/Bridge/LiveLink.h"

#include "DeviceBridge/Cloud/ConnectionBox.h"

namespace tandrel {

LiveLink::LiveLink(DeviceAPI api, DeviceConnection::Timing timing, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_timing(timing)
    , m_box(std::make_shared<ConnectionBox>())
{
}

LiveLink::~LiveLink()
{
    if (m_connection) {
        // Silenced before the stop, so no state is emitted from an object being destroyed.
        m_connection->observe({});
        m_connection->stop();
    }
}

void LiveLink::start(std::shared_ptr<LinkHandler> handler, QStringList capabilities)
{
    drop();
    m_handler = std::move(handler);
    m_announced = capabilities;
    // The Mac announces no needs, so "hello" carries no "needs".
    m_connection
        = std::make_unique<DeviceConnection>(m_api, m_handler, std::move(capabilities), QStringList(), m_timing);
    // The box holds a plain pointer and owns nothing, so drop must clear it.
    m_box->connection = m_connection.get();
    // Set before start, so the first state change is not missed.
    m_connection->observe([this](DeviceConnection::State state) { emit stateChanged(state); });
    m_connection->start();
}

void LiveLink::announce(const QStringList& capabilities)
{
    // The comparison respects order: the same names in another order reopen the link.
    if (m_connection && capabilities != m_announced)
        start(m_handler, capabilities);
}

void LiveLink::drop()
{
    if (!m_connection)
        return;
    m_connection->observe({});
    m_connection->stop();
    m_box->connection = nullptr;
    // Deleted from the event loop: the connection may be what called in here.
    m_connection.release()->deleteLater();
}

void LiveLink::nudge()
{
    if (m_connection)
        m_connection->nudge();
}

void LiveLink::stop()
{
    if (m_connection)
        m_connection->stop();
}

} // namespace tandrel
