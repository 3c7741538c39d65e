// The device program's memory as answers pile up: the built tandrel-headless, paired with the test
// service over the real TLS link, reads a 64 KiB file in iCloud Drive 300 times (each answer 64 KiB,
// as a screenshot or a page read would be) and its resident memory is read from /proc before and
// after them. Every answer stays in the ledger (the jobs expire ten minutes on), so the figure after
// misses its target when the program holds the answers it has kept, or anything else per job.
// Before is taken after 20 jobs, once the link and the executors have made their one-time allocations.
// Exits 1 past the bound; to see it fail, keep every answer in a static list in `JobLedger::finish`.

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "bench/Interleaved.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace tandrel;
using namespace tandrel::test;

namespace {

constexpr int warmUpJobs = 20;
constexpr int measuredJobs = 300;
constexpr double targetMiB = 3;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        fail("cannot read the program's status");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    fail("no resident size in the program's status");
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        fail("cannot write a fixture file");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    TestService service;
    service.on("POST", "/device/pair", Reply::json(200, R"({"device":{"id":"d1","name":"Bench","platform":"macos",)"
                                                        R"("createdAt":1,"hub":false},"token":"bench-device-token"})"));
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    service.on("POST", "/device/result", Reply::json(200, "{}"));
    service.on("POST", "/device/settings", Reply::json(200, "{}"));
    WebSocketPeer peer(service);
    int answers = 0;
    peer.onText([&](WebSocketPeer::Link&, const QByteArray& text) {
        const JSONValue message = JSONValue::parse(QByteArrayView(text));
        if (message["type"] == JSONValue("got"))
            peer.sendText(JSCompatibleJSON::utf8(JSONValue(JSONObject { { "type", "claimed" }, { "jobId", *message["jobId"] } })));
        else if (message["type"] == JSONValue("result") && message["ok"] == JSONValue(true))
            ++answers;
    });

    writeFile(home.filePath("Info.json"),
              QStringLiteral(R"({"CFBundleIdentifier":"app.tandrel.bench","CFBundleDisplayName":"Tandrel",)"
                             R"("CFBundleShortVersionString":"1.0","CFBundleVersion":"1","BridgeConnectorURL":"%1"})")
                  .arg(service.url().toString())
                  .toUtf8());
    writeFile(home.filePath("Library/Mobile Documents/com~apple~CloudDocs/large.txt"), QByteArray(64 * 1024, 'x'));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                              "XDG_CACHE_HOME", "TANDREL_PROGRAMS" })
        environment.remove(QString::fromLatin1(name));
    environment.insert("HOME", home.path());
    environment.insert("TANDREL_INFO", home.filePath("Info.json"));
    environment.insert("SSL_CERT_FILE", TestCertificates::trusted().caFile);
    environment.insert("TZ", "UTC");
    environment.insert("LANG", "C.UTF-8");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + "/tandrel-headless",
                  { "--pair", "ABCD-2345", "--name", "Bench", "--on", "drive" });
    if (!program.waitForStarted(10'000))
        fail("the device program did not start");
    if (!WebSocketPeer::waitUntil([&] { return !peer.links().empty() && !peer.last().texts.empty(); }, 30'000))
        fail("the device did not come online");

    int next = 0;
    const auto runJobs = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int before = answers;
            const double expiresAt = double(QDateTime::currentMSecsSinceEpoch()) + 600'000;
            const JSONObject job { { "id", QStringLiteral("read-%1").arg(next++) }, { "kind", "drive.read" },
                                   { "args", JSONObject { { "path", "large.txt" } } }, { "needsConfirm", false },
                                   { "autonomous", true }, { "expiresAt", expiresAt } };
            peer.sendText(JSCompatibleJSON::utf8(JSONValue(JSONObject { { "type", "job" }, { "job", job } })));
            if (!WebSocketPeer::waitUntil([&] { return answers > before; }, 30'000))
                fail("a read was not answered");
        }
    };
    runJobs(warmUpJobs);
    const double before = residentMiB(program.processId());
    runJobs(measuredJobs);
    const double after = residentMiB(program.processId());

    std::printf("resident memory of the device program: %.1f MiB after %d jobs, %.1f MiB after %d more of 64 KiB answers\n",
                before, warmUpJobs, after, measuredJobs);
    const bool holds = bench::reportBound("device program memory growth over 300 answers, MiB", after - before, targetMiB);
    program.terminate();
    program.waitForFinished(10'000);
    return holds ? 0 : 1;
}
