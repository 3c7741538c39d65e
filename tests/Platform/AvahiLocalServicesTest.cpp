/*
 * Checks AvahiLocalServices against a live Avahi daemon. The publish helper starts avahi-publish
 * processes, browse gathers what they announce, find picks a service out of that list and resolve
 * turns it into a host and port. The publishers run until TearDown, which ends them so that one
 * test's services do not turn up in the next. Further tests cover a browse that is stopped early
 * and one that has no bus to talk to.
 */
#include "Platform/AvahiLocalServices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace tandrel;
using namespace std::chrono_literals;

namespace {

const QString companion = "_companion-link._tcp";

// These tests need an Avahi daemon of their own: ctest runs them under tests/support/avahi-namespace.
class InAvahiNamespace : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is published
    // outside the prepared namespace.
    void SetUp() override
    {
        ASSERT_EQ(qgetenv("TANDREL_AVAHI_NAMESPACE"), "1") << "run under tests/support/avahi-namespace (as root)";
    }
    void TearDown() override
    {
        for (auto& process : published) {
            process->terminate();
            // Waits up to two seconds for a polite exit; a process still running after that is
            // killed when its QProcess is destroyed.
            process->waitForFinished(2000);
        }
    }

    // Each txt entry is a key=value text passed as an argument of its own. The wait for the
    // announcement is bounded at 100 rounds of 50 ms, about five seconds.
    void publish(const QString& name, quint16 port, const QStringList& txt)
    {
        auto process = std::make_unique<QProcess>();
        // Merging the streams lets the loop below find the word whether it comes on standard
        // output or standard error.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start("avahi-publish", QStringList { "-s", name, companion, QString::number(port) } + txt);
        ASSERT_TRUE(process->waitForStarted());
        // It prints once the name is established on the network.
        for (int i = 0; i < 100 && !process->readAll().contains("Established"); ++i)
            process->waitForReadyRead(50);
        // The service lasts only as long as its process, so the process is kept until TearDown.
        published.push_back(std::move(process));
    }

    // The result points into the caller's list, so that list must outlive it and stay unchanged.
    // It is null when no name matches, which is why callers assert before they dereference it.
    const LocalService* find(const QList<LocalService>& services, const QString& name)
    {
        for (const LocalService& service : services) {
            if (service.name == name)
                return &service;
        }
        return nullptr;
    }

    AvahiLocalServices avahi;
    std::vector<std::unique_ptr<QProcess>> published;
};

} // namespace

TEST_F(InAvahiNamespace, listsPublishedServicesWithTheirTXTAndResolvesThem)
{
    publish("Living room", 49152, { "rpMd=AppleTV6,2", "rpMRtID=ABC-123" });
    publish("Studio", 7000, { "rpMd=MacBookPro18,1" });
    const QList<LocalService> services = avahi.browse(companion, 1500ms, {});
    const LocalService* appleTV = find(services, "Living room");
    const LocalService* mac = find(services, "Studio");
    ASSERT_TRUE(appleTV);
    ASSERT_TRUE(mac);
    EXPECT_EQ(appleTV->type, companion);
    EXPECT_EQ(appleTV->domain, "local");
    // The entry is split at its equals sign, and the comma stays part of the value.
    EXPECT_EQ(appleTV->txt.value("rpMd"), "AppleTV6,2");
    EXPECT_EQ(appleTV->txt.value("rpMRtID"), "ABC-123");
    EXPECT_EQ(mac->txt.value("rpMd"), "MacBookPro18,1");

    const auto address = avahi.resolve(*appleTV, 3000ms, {});
    ASSERT_TRUE(address);
    EXPECT_EQ(address->port, 49152);
    EXPECT_TRUE(address->host == "127.0.0.1" || address->host == "::1") << address->host.toStdString();
    // A name nobody publishes has to end in an empty result once its 500 ms are over.
    EXPECT_FALSE(avahi.resolve({ "Nobody", companion, "local", {} }, 500ms, {}));
}

TEST_F(InAvahiNamespace, aStoppedBrowseGivesWhatItSawAtOnce)
{
    publish("Den", 49153, { "rpMd=AppleTV11,1" });
    std::stop_source stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(1000ms);
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    const QList<LocalService> services = avahi.browse(companion, 60s, stop.get_token());
    stopper.join();
    // The stop comes after one second and the browse could last 60, so a limit of 30 leaves room
    // for a slow machine and still catches an ignored stop.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_TRUE(find(services, "Den"));
}

// The bus's address is read once per process, so the browse without a bus runs in a fresh copy of
// this program, started with an address where no bus listens, while a daemon here publishes.
TEST_F(InAvahiNamespace, withoutABusTheBrowseIsEmptyAfterItsWait)
{
    const QByteArray nowhere = "unix:path=/nonexistent/system_bus_socket";
    // The copy recognises itself by this address and returns from the branch, so it does not start
    // another copy.
    if (qgetenv("DBUS_SYSTEM_BUS_ADDRESS") == nowhere) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(avahi.browse(companion, 300ms, {}).isEmpty());
        // Having no bus must not cut the wait short: a browse that returned at once would fail
        // here.
        EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
        return;
    }
    publish("Den", 49154, { "rpMd=AppleTV11,1" });
    QProcess copy;
    // Starting from the current environment hands on TANDREL_AVAHI_NAMESPACE, without which SetUp
    // would fail in the copy.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    // The filter repeats the name of this test, so a rename has to be made here too or the copy no
    // longer runs it.
    copy.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=InAvahiNamespace.withoutABusTheBrowseIsEmptyAfterItsWait" });
    ASSERT_TRUE(copy.waitForFinished(30000));
    EXPECT_EQ(copy.exitCode(), 0) << copy.readAll().toStdString();
}
