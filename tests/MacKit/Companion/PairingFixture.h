#pragma once

#include "Await.h"
#include "FakeAppleTV/FakeAppleTV.h"
#include "FakeAppleTV/FakePairing.h"
#include "FakeAppleTV/FakeRemote.h"
#include "MacKit/Companion/CompanionConnection.h"
#include "MacKit/Companion/CompanionPairSetup.h"
#include "MacKit/Companion/SocketTransport.h"

#include <gtest/gtest.h>

#include <memory>

namespace tandrel {

// The fake Apple TV with its pairing and remote sides, and connections to it over real sockets.
class PairingFixture : public testing::Test {
protected:
    void TearDown() override
    {
        if (m_connection)
            m_connection->close();
    }

    // A fresh connection; the fake takes one at a time, so the last one is closed first.
    std::shared_ptr<CompanionConnection> connect()
    {
        if (m_connection) {
            m_connection->close();
            appleTV.waitForClosedConnections(appleTV.connections());
        }
        auto transport = awaitTask(SocketTransport::connect("127.0.0.1", appleTV.port()));
        m_connection = std::make_shared<CompanionConnection>(transport, 5);
        EXPECT_TRUE(appleTV.waitForConnection());
        return m_connection;
    }

    CompanionCredentials pair(const QString& pin = "1234")
    {
        CompanionPairSetup setup(connect());
        awaitTask(setup.start());
        return awaitTask(setup.finish(pin, "Studio Mac"));
    }

    // The fake's record of a frame the device sent.
    fake::Value sent(int index) const { return fake::decode(appleTV.frames().at(index).payload); }

    fake::FakeAppleTV appleTV;
    fake::FakePairing pairing { appleTV };
    fake::FakeRemote remote { appleTV };

private:
    std::shared_ptr<CompanionConnection> m_connection;
};

} // namespace tandrel
