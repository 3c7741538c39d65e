/*
 * Checks the waiting list between starting a pairing and finishing it: which entry a name picks,
 * and when an entry's transport is closed. The tests move the clock by hand and watch a flag on
 * each transport.
 */
#include "MacBridge/AppleTV/PendingPairings.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// Knows only whether it was closed.
class ClosableTransport final : public CompanionTransport {
public:
    QCoro::Task<void> send(QByteArray) override { co_return; }
    QCoro::Task<QByteArray> receive(qsizetype) override { co_return QByteArray(); }
    void close() override { closed = true; }
    bool closed = false;
};

class PendingPairingsTest : public testing::Test {
protected:
    // Returns the transport that the stored connection uses, so a test can still see whether it
    // was closed after the entry has gone.
    std::shared_ptr<ClosableTransport> wait(const QString& name, const QString& id)
    {
        auto transport = std::make_shared<ClosableTransport>();
        auto connection = std::make_shared<CompanionConnection>(transport, 10);
        pending.add({ AppleTVDevice { name, id, "AppleTV6,2", std::nullopt, std::nullopt },
            std::make_shared<CompanionPairSetup>(connection), connection, now });
        return transport;
    }

    // The list reads this field through its callback, so assigning it moves the time; it counts
    // milliseconds.
    double now = 0;
    PendingPairings pending { [this] { return now; } };
};

} // namespace

TEST_F(PendingPairingsTest, takesTheOnePairingThatFits)
{
    const auto den = wait("Den", "TV-1");
    const auto attic = wait("Attic", "TV-2");
    EXPECT_FALSE(pending.take(std::nullopt)) << "two wait and no name is given";
    EXPECT_FALSE(pending.take(QString("Cellar")));
    // Case, tabs and spaces around a name are forgiven, as the take of "\t DEN " shows, but a
    // newline is not.
    EXPECT_FALSE(pending.take(QString("\nden")));
    EXPECT_EQ(pending.count(), 2);

    const auto taken = pending.take(QString("\t DEN "));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->device.id, "TV-1");
    // With Den gone only one entry waits, so no name is needed.
    EXPECT_EQ(pending.take(std::nullopt)->device.id, "TV-2");
    EXPECT_EQ(pending.count(), 0);
    // Taking hands the open connection to the caller; closing is for entries that are replaced or
    // expire.
    EXPECT_FALSE(den->closed);
    EXPECT_FALSE(attic->closed);
}

TEST_F(PendingPairingsTest, replacesAndPrunesClosingWhatItDrops)
{
    const auto first = wait("Den", "TV-1");
    const auto second = wait("Den", "TV-1");
    EXPECT_TRUE(first->closed);
    EXPECT_FALSE(second->closed);
    EXPECT_EQ(pending.count(), 1);

    now = 300'000;
    EXPECT_TRUE(pending.take(QString("Attic")) == std::nullopt);
    EXPECT_EQ(pending.count(), 1) << "exactly 300 seconds still waits";
    now = 300'001;
    // At 300,001 ms the entry is past its limit, so take drops and closes it before the name can
    // match.
    EXPECT_FALSE(pending.take(QString("Den")));
    EXPECT_TRUE(second->closed);
}
