#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

using namespace tandrel::test;

namespace {

// An X display of its own for the test, on the first free number, gone with the object.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        // The server writes the number it took once it accepts clients.
        m_server.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x900x24") });
        m_server.start();
        if (!m_server.waitForStarted(10'000))
            return;
        QByteArray number;
        const QDeadlineTimer deadline(15'000);
        while (!number.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(200);
            number += m_server.readAllStandardOutput();
        }
        if (number.contains('\n'))
            m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

QString windowTree(const QString& display)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-tree"), QStringLiteral("-display"), display });
    xwininfo.waitForFinished(10'000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}


// The built menu-bar app as a child process with a fresh home and a runtime folder of its own, the
// test service named in its information file; every copy started here ends with the object.
class AppProcesses {
public:
    explicit AppProcesses(const QUrl& service = {})
    {
        QDir().mkpath(m_home.filePath("runtime"));
        QFile::setPermissions(m_home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile info(m_home.filePath("Info.json"));
        info.open(QIODevice::WriteOnly);
        info.write(R"({"CFBundleIdentifier":"app.tandrel.program","CFBundleName":"Tandrel")"
            + (service.isEmpty() ? QByteArray() : R"(,"BridgeConnectorURL":")" + service.toString().toUtf8() + '"') + "}");
        info.close();
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "DBUS_SESSION_BUS_ADDRESS", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                 "TANDREL_PROGRAMS", "WAYLAND_DISPLAY", "DISPLAY" })
            m_environment.remove(QString::fromLatin1(name));
        m_environment.insert("HOME", m_home.path());
        m_environment.insert("XDG_RUNTIME_DIR", m_home.filePath("runtime"));
        m_environment.insert("TANDREL_INFO", m_home.filePath("Info.json"));
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_environment.insert("QT_QUICK_BACKEND", "software");
        m_environment.insert("LSAN_OPTIONS", QStringLiteral("suppressions=%1/tests/lsan.supp:print_suppressions=0")
                                                 .arg(qEnvironmentVariable("TANDREL_SOURCE_DIR", QStringLiteral(TANDREL_SOURCE_DIR))));
    }
    ~AppProcesses()
    {
        for (auto& copy : m_copies) {
            if (copy->state() == QProcess::Running) {
                ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
                if (!copy->waitForFinished(20'000))
                    copy->kill();
            }
        }
    }
    QProcessEnvironment& environment() { return m_environment; }
    QString home() const { return m_home.path(); }

    QProcess& start(const QStringList& arguments = {})
    {
        auto copy = std::make_unique<QProcess>();
        copy->setProcessEnvironment(m_environment);
        copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy->start(QStringLiteral(TANDREL_APP_PROGRAM), arguments);
        copy->waitForStarted(10'000);
        m_copies.push_back(std::move(copy));
        return *m_copies.back();
    }
    // The first copy listens for links once its socket is there.
    bool listening() const
    {
        const QDeadlineTimer deadline(60'000);
        while (!QFile::exists(m_home.filePath("runtime/app.tandrel.program.links")) && !deadline.hasExpired())
            QThread::msleep(100);
        return QFile::exists(m_home.filePath("runtime/app.tandrel.program.links"));
    }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_copies;
};

} // namespace

TEST(TandrelProgram, ALaterCopyHandsItsLinkToTheRunningOneAndEnds)
{
    TestService service;
    service.on("POST", "/app/v1/session/options", Reply::json(503, R"({"error":"Not now."})"));
    AppProcesses app(service.url());
    app.environment().insert("SSL_CERT_FILE", qEnvironmentVariable("SSL_CERT_FILE"));
    QProcess& first = app.start();
    ASSERT_TRUE(app.listening());

    // A link whose id is no request id is not the connect flow's: nothing reaches the service.
    QProcess& bad = app.start({ "tandrelmac://connect#not-an-id" });
    ASSERT_TRUE(bad.waitForFinished(30'000));
    EXPECT_EQ(bad.exitCode(), 0);
    QProcess& bare = app.start();
    ASSERT_TRUE(bare.waitForFinished(30'000));
    EXPECT_EQ(bare.exitCode(), 0);
    WebSocketPeer::waitUntil([] { return false; }, 500);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess& second = app.start({ "tandrelmac://connect#Ab0-_cdEFghIJklMNopQRs" });
    ASSERT_TRUE(second.waitForFinished(30'000));
    EXPECT_EQ(second.exitCode(), 0);
    // Not signed in, the running copy signs in to the account first. Its first TLS connection sets
    // OpenSSL up, which takes tens of seconds under the sanitizers on a busy machine.
    EXPECT_TRUE(WebSocketPeer::waitUntil([&] { return !service.requests("/app/v1/session/options").empty(); }, 120'000));
    EXPECT_EQ(first.state(), QProcess::Running);

    // It claimed its scheme with an entry of its own.
    QFile entry(app.home() + "/.local/share/applications/app.tandrel.program.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("Exec=" + QByteArray(TANDREL_APP_PROGRAM) + " %u\n")) << text.constData();
    EXPECT_TRUE(text.contains("MimeType=x-scheme-handler/tandrelmac;\n")) << text.constData();
}

TEST(TandrelProgram, ShowsItsWindowUnderXAndEndsCleanlyOnSigterm)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
             "XDG_CACHE_HOME", "TANDREL_INFO", "TANDREL_PROGRAMS", "WAYLAND_DISPLAY" })
        environment.remove(QString::fromLatin1(name));
    environment.insert("HOME", home.path());
    environment.insert("DISPLAY", display.name());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_QUICK_BACKEND", "software");
    environment.insert("LSAN_OPTIONS", QStringLiteral("suppressions=%1/tests/lsan.supp:print_suppressions=0")
                                           .arg(qEnvironmentVariable("TANDREL_SOURCE_DIR", QStringLiteral(TANDREL_SOURCE_DIR))));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TANDREL_APP_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted(10'000));

    // A fresh home is not set up: the welcome window comes, named with the app's display name from
    // the information list beside the program.
    bool shown = false;
    const QDeadlineTimer deadline(60'000);
    while (!shown && !deadline.hasExpired() && program.state() == QProcess::Running) {
        shown = windowTree(display.name()).contains(QStringLiteral("\"Welcome to Tandrel\""));
        if (!shown)
            QThread::msleep(250);
    }
    EXPECT_TRUE(shown) << qPrintable(windowTree(display.name()));

    // Started again without a link, it hands the start to the running copy and ends.
    QProcess again;
    again.setProcessEnvironment(environment);
    again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    again.start(QStringLiteral(TANDREL_APP_PROGRAM), QStringList());
    ASSERT_TRUE(again.waitForFinished(30'000));
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_TRUE(windowTree(display.name()).contains(QStringLiteral("\"Welcome to Tandrel\"")));

    ASSERT_EQ(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
