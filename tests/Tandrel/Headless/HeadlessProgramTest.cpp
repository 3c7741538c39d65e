#include "support/TestCertificates.h"
#include "support/TestService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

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
                 "XDG_CACHE_HOME", "TANDREL_PROGRAMS" })
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", home.path());
        environment.insert("TANDREL_INFO", home.filePath("Info.json"));
        environment.insert("SSL_CERT_FILE", TestCertificates::trusted().caFile);
        environment.insert("TZ", "UTC");
        environment.insert("LANG", "C.UTF-8");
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
