/*
 * Checks how browse results become a list of Apple TVs, first through the static devicesFrom with
 * a table of results, then through discover on an in-memory service browser. Both compare devices
 * as lines of text, so a failure prints readable names and the order counts too.
 */
#include "MacBridge/AppleTV/BonjourAppleTVNetwork.h"

#include "Platform/MemoryLocalServices.h"
#include "support/Await.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// Fills in the service type and domain the network browses for, so a case states only the name and
// the TXT record.
LocalService result(const QString& name, QMap<QString, QString> txt)
{
    return { name, BonjourAppleTVNetwork::service, "local", std::move(txt) };
}

// Den with id ID-1 and model AppleTV11,1 becomes "Den | ID-1 | AppleTV11,1".
QStringList describe(const QList<AppleTVDevice>& devices)
{
    QStringList lines;
    for (const AppleTVDevice& device : devices)
        lines.append(device.name + " | " + device.id + " | " + device.model);
    return lines;
}

} // namespace

TEST(BonjourAppleTVNetwork, keepsTheAppleTVsOfTheResults)
{
    const struct {
        const char* name;
        QList<LocalService> results;
        QStringList devices;
    } cases[] = {
        { "an Apple TV", { result("Den", { { "rpMd", "AppleTV11,1" }, { "rpMRtID", "ID-1" } }) }, { "Den | ID-1 | AppleTV11,1" } },
        { "a Mac and a lower-case model are left out",
            { result("Mac", { { "rpMd", "MacBookPro18,1" } }), result("Odd", { { "rpMd", "appletv5,3" } }) }, {} },
        { "no model is left out", { result("Den", { { "rpMRtID", "ID-1" } }) }, {} },
        { "no rpMRtID makes the name the id", { result("Den", { { "rpMd", "AppleTV5,3" } }) }, { "Den | Den | AppleTV5,3" } },
        { "a service seen twice is listed once",
            { result("Den", { { "rpMd", "AppleTV5,3" } }), result("Den", { { "rpMd", "AppleTV5,3" } }) }, { "Den | Den | AppleTV5,3" } },
        { "names sort ignoring case",
            { result("Living room", { { "rpMd", "AppleTV6,2" } }), result("bedroom", { { "rpMd", "AppleTV6,2" } }) },
            { "bedroom | bedroom | AppleTV6,2", "Living room | Living room | AppleTV6,2" } },
    };
    // The sorting case lists Living room first, which is also its place in a case-sensitive sort,
    // as L comes before b; only a sort that ignores case puts bedroom first.
    for (const auto& c : cases)
        EXPECT_EQ(describe(BonjourAppleTVNetwork::devicesFrom(c.results)), c.devices) << c.name;
}

TEST(BonjourAppleTVNetwork, browsesForTheCompanionService)
{
    auto services = std::make_shared<MemoryLocalServices>();
    services->announce(result("Den", { { "rpMd", "AppleTV6,2" } }), std::nullopt);
    // The printer carries an Apple TV model on purpose, so only its service type can keep it out
    // of the list.
    services->announce({ "Printer", "_ipp._tcp", "local", { { "rpMd", "AppleTV6,2" } } }, std::nullopt);
    BonjourAppleTVNetwork network(services);
    EXPECT_EQ(describe(awaitTask(network.discover(1.5))), QStringList({ "Den | Den | AppleTV6,2" }));
    // The 1.5 seconds given to discover must arrive as one browse of 1500 milliseconds.
    EXPECT_EQ(services->browses(), QList<std::chrono::milliseconds>({ std::chrono::milliseconds(1500) }));
}
