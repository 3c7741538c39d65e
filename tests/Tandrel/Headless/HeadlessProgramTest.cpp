#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobResult.h"
#include "DeviceBridge/Pipeline/JobRunner.h"
#include "DeviceBridge/Pipeline/MacApprover.h"
#include "DeviceBridge/Wording/JobWords.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace tandrel;
using namespace tandrel::test;

namespace {

const QByteArray deviceToken = "secret-device-token-5f2a";
const QByteArray pairAnswer = R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"token":")"
    + deviceToken + R"("})";

// The built device program as a child process, with a fresh home folder, the test service's authority
// and an information file of the test's own. Ended (and reaped) when the test ends, pass or fail.
class HeadlessProgramTest : public testing::Test {
protected:
    HeadlessProgramTest()
    {
        writeInfo(QStringLiteral(R"({"CFBundleIdentifier":"app.tandrel.test","CFBundleDisplayName":"Tandrel",)"
                                 R"("CFBundleShortVersionString":"1.0","CFBundleVersion":"7","BridgeConnectorURL":"%1"})")
                      .arg(service.url().toString()));
    }

    ~HeadlessProgramTest() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10'000);
        }
    }

    void writeInfo(const QString& json)
    {
        QFile file(home.filePath("Info.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json.toUtf8());
    }

    void start(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                 "XDG_CACHE_HOME" })
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", home.path());
        environment.insert("TANDREL_INFO", home.filePath("Info.json"));
        if (QFile::exists(home.filePath("programs.json")))
            environment.insert("TANDREL_PROGRAMS", home.filePath("programs.json"));
        else
            environment.remove("TANDREL_PROGRAMS");
        environment.insert("SSL_CERT_FILE", TestCertificates::trusted().caFile);
        environment.insert("TZ", "UTC");
        environment.insert("LANG", "C.UTF-8");
        // The child's leak report reads the project's suppressions, however the test was started.
        const QString source = qEnvironmentVariable("TANDREL_SOURCE_DIR", QStringLiteral(TANDREL_SOURCE_DIR));
        environment.insert("LSAN_OPTIONS", "suppressions=" + source + "/tests/lsan.supp:print_suppressions=0");
        program.setProcessEnvironment(environment);
        program.setProgram(QCoreApplication::applicationDirPath() + "/tandrel-headless");
        program.setArguments(arguments);
        QObject::connect(&program, &QProcess::readyReadStandardError, [this] { errors += program.readAllStandardError(); });
        program.start();
        ASSERT_TRUE(program.waitForStarted(10'000));
    }

    // Serves the test service while waiting; the guard only keeps a broken run from hanging the suite.
    bool waitUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer guard(60'000);
        while (!done() && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return done();
    }

    int exitStatus()
    {
        EXPECT_TRUE(waitUntil([this] { return program.state() == QProcess::NotRunning; })) << errors.constData();
        errors += program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.constData();
        return program.exitCode();
    }

    // The stand-in shortcuts tool, copied into a folder of the test's own with the shortcuts it lists.
    void provideShortcuts(const QByteArray& listed)
    {
        const QString bin = home.filePath("bin");
        ASSERT_TRUE(QDir().mkpath(bin));
        const QString tool = bin + "/shortcuts";
        ASSERT_TRUE(QFile::copy(QStringLiteral(TANDREL_SOURCE_DIR "/tests/standins/shortcuts"), tool));
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeFile(bin + "/shortcuts.txt", listed);
        writeFile(home.filePath("programs.json"), QStringLiteral(R"({"shortcuts":"%1"})").arg(tool).toUtf8());
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The activity lines the program wrote, oldest first.
    QStringList activity() const
    {
        QFile file(home.filePath(".local/share/Tandrel/activity.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        const JSONValue entries = JSONValue::parse(QByteArrayView(file.readAll()));
        for (const JSONValue& entry : *entries.array())
            lines.prepend(*entry["kind"]->string() + ": " + *entry["text"]->string());
        return lines;
    }

    QTemporaryDir home;
    TestService service;
    QProcess program;
    QByteArray errors;
};

} // namespace

TEST_F(HeadlessProgramTest, PairsWithACodeAndStopsOnSIGTERM)
{
    service.on("POST", "/device/pair", Reply::json(200, pairAnswer));
    start({ "--pair", "abcd-2345", "--name", "Studio" });
    ASSERT_TRUE(waitUntil([this] { return errors.contains("Paired as “Studio”."); })) << errors.constData();
    const auto pairs = service.requests("/device/pair");
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs.front().body, R"({"code":"ABCD-2345","name":"Studio","platform":"macos"})");

    ::kill(pid_t(program.processId()), SIGTERM);
    EXPECT_EQ(exitStatus(), 0) << errors.constData();
    EXPECT_FALSE(errors.contains(deviceToken)) << errors.constData();
}

TEST_F(HeadlessProgramTest, EndsWithAStatusThatSaysWhy)
{
    const struct {
        const char* name;
        QString info;
        QStringList arguments;
        int status;
        QByteArray says;
    } cases[] = {
        { "no connector address", R"({"CFBundleName":"Tandrel"})", {}, 2, "No connector address is configured" },
        { "plain http address", R"({"CFBundleName":"Tandrel","BridgeConnectorURL":"http://127.0.0.1:1/"})", {}, 2, "No connector address" },
        { "not paired", {}, {}, 3, "This device isn't paired." },
        { "code refused", {}, { "--pair", "ZZZZ-9999" }, 1, "That code didn't work." },
        { "unknown option", {}, { "--pear", "X" }, 64, "Unknown option" },
        { "unknown switch", {}, { "--on", "drive,teleport" }, 64, "There is no switch “teleport”." },
    };
    service.on("POST", "/device/pair", Reply::json(404, R"({"error":"No such code."})"));
    for (const auto& row : cases) {
        if (!row.info.isEmpty())
            writeInfo(row.info);
        errors.clear();
        start(row.arguments);
        EXPECT_EQ(exitStatus(), row.status) << row.name << ": " << errors.constData();
        EXPECT_TRUE(errors.contains(row.says)) << row.name << ": " << errors.constData();
        QObject::disconnect(&program, nullptr, nullptr, nullptr);
        if (!row.info.isEmpty())
            writeInfo(QStringLiteral(R"({"CFBundleName":"Tandrel","BridgeConnectorURL":"%1"})").arg(service.url().toString()));
    }
}

namespace {

QByteArray jobFrame(const QString& id, const QString& kind, JSONObject args, bool autonomous, double expiresAt)
{
    JSONObject job { { "id", id }, { "kind", kind }, { "args", std::move(args) }, { "needsConfirm", false },
        { "expiresAt", expiresAt } };
    if (autonomous)
        job.emplace("autonomous", true);
    return JSCompatibleJSON::utf8(JSONValue(JSONObject { { "type", "job" }, { "job", std::move(job) } }));
}

} // namespace

TEST_F(HeadlessProgramTest, RunsJobsFromTheLinkUntilTheServiceForgetsIt)
{
    provideShortcuts("Morning\nEvening\n");
    service.on("POST", "/device/pair", Reply::json(200, pairAnswer));
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    service.on("POST", "/device/result", Reply::json(200, "{}"));
    service.on("POST", "/device/settings", Reply::json(200, "{}"));
    WebSocketPeer peer(service);
    std::map<QString, JSONValue> results;
    peer.onText([&](WebSocketPeer::Link&, const QByteArray& text) {
        const JSONValue message = JSONValue::parse(QByteArrayView(text));
        const QString type = *message["type"]->string();
        if (type == "got")
            peer.sendText(JSCompatibleJSON::utf8(JSONValue(JSONObject { { "type", "claimed" }, { "jobId", *message["jobId"] } })));
        else if (type == "result")
            results.emplace(*message["jobId"]->string(), message);
    });
    start({ "--pair", "ABCD-2345", "--name", "Studio", "--on", "canApprove,drive" });

    ASSERT_TRUE(waitUntil([&] { return !peer.links().empty() && !peer.last().texts.empty(); })) << errors.constData();
    const JSONValue hello = JSONValue::parse(QByteArrayView(peer.last().texts.front()));
    EXPECT_EQ(*hello["type"], JSONValue("hello"));
    const JSONArray capabilities = *hello["capabilities"]->array();
    EXPECT_NE(std::find(capabilities.begin(), capabilities.end(), JSONValue("shortcuts")), capabilities.end());
    EXPECT_EQ(capabilities.back(), JSONValue("runs-unasked"));
    EXPECT_EQ(hello["acks"], JSONValue(true));
    EXPECT_EQ(hello["app"], JSONValue("1.0 (7)"));
    EXPECT_FALSE(hello["needs"]);

    const double later = double(QDateTime::currentMSecsSinceEpoch()) + 600'000;
    peer.sendText(jobFrame("j-list", "shortcut.list", {}, true, later));
    peer.sendText(jobFrame("j-run", "shortcut.run", { { "name", "Morning" } }, false, later));
    peer.sendText(jobFrame("j-odd", "mac.teleport", {}, true, later));
    peer.sendText(jobFrame("j-old", "shortcut.list", {}, true, 1000));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 4; })) << errors.constData();

    EXPECT_EQ(results["j-list"]["ok"], JSONValue(true));
    EXPECT_EQ(results["j-list"]["result"],
        JSONValue(JSONObject { { "shortcuts", JSONArray { JSONObject { { "name", "Morning" } }, JSONObject { { "name", "Evening" } } } } }));
    const struct {
        const char* id;
        QString error;
        const char* code;
    } failures[] = {
        { "j-run", JobResult::noApprovalScreenText, "unsupported" },
        { "j-odd", "This device cannot do “mac.teleport”.", "unsupported" },
        { "j-old", JobRunner::expiredText, "timeout" },
    };
    for (const auto& row : failures) {
        EXPECT_EQ(results[row.id]["ok"], JSONValue(false)) << row.id;
        EXPECT_EQ(results[row.id]["error"], JSONValue(row.error)) << row.id;
        EXPECT_EQ(results[row.id]["code"], JSONValue(row.code)) << row.id;
    }
    EXPECT_TRUE(service.requests("/device/result").empty());

    // The service forgets the device: the link is refused with 401 and the program ends.
    peer.refuseUpgrades(401);
    peer.drop();
    EXPECT_EQ(exitStatus(), 3) << errors.constData();
    EXPECT_TRUE(errors.contains("no longer knows this device")) << errors.constData();
    EXPECT_FALSE(errors.contains(deviceToken)) << errors.constData();

    const QStringList lines = activity();
    // The switches the command line named were stored as the person's own, before pairing; the
    // approver role went to the service once paired.
    EXPECT_EQ(lines.mid(0, 3), (QStringList { "setting: Can approve actions: on", "setting: iCloud Drive for your AI agent: on",
                                   "pairing: Connected this Mac as “Studio”" }));
    ASSERT_EQ(service.requests("/device/settings").size(), 1u);
    EXPECT_EQ(service.requests("/device/settings").front().body, R"({"canApprove":true})");
    const QString failed = "failed: " + JobWords::line(JobKind("shortcut.run"), JobResult::noApprovalScreenText);
    const auto asked = std::find_if(lines.begin(), lines.end(),
        [](const QString& line) { return line.startsWith("failed: " + MacApprover::linePrefix) && line.contains("Morning"); });
    ASSERT_NE(asked, lines.end()) << lines.join('\n').toStdString();
    const qsizetype at = asked - lines.begin();
    EXPECT_EQ(lines.value(at + 1), failed) << lines.join('\n').toStdString();
}
