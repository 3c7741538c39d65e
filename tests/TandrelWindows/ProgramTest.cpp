#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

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

} // namespace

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

    // Its main window carries the app's display name from the information list beside it.
    bool shown = false;
    const QDeadlineTimer deadline(60'000);
    while (!shown && !deadline.hasExpired() && program.state() == QProcess::Running) {
        shown = windowTree(display.name()).contains(QStringLiteral("\"Tandrel\""));
        if (!shown)
            QThread::msleep(250);
    }
    EXPECT_TRUE(shown) << qPrintable(windowTree(display.name()));

    ASSERT_EQ(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
