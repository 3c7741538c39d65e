#include "TandrelDesign/DesktopAnimations.h"

#include "QuickScene.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString desktopInterface = QStringLiteral("org.gnome.desktop.interface");
const QString animations = QStringLiteral("enable-animations");

// The settings portal's Read, over the values a test gives it. It answers from a thread of its own,
// since the reader blocks its thread while it waits.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    void set(const QString& group, const QString& key, const QVariant& value)
    {
        QMutexLocker lock(&m_mutex);
        m_values[{ group, key }] = value;
    }

public slots:
    // The value comes wrapped twice, as the portal's Read sends it.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_values.find({ group, key });
        if (found == m_values.end()) {
            sendErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(found->second)));
    }

private:
    QMutex m_mutex;
    std::map<std::pair<QString, QString>, QVariant> m_values;
};

// A bus of the test's own (dbus-daemon with nothing to start on demand), with a connection for the
// reader and, when asked, a portal on another.
class DesktopAnimationsOnABus : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QFile config(m_folder.filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                         .arg(m_folder.path())
                         .toUtf8());
        config.close();
        m_daemon.start(
            QStringLiteral("dbus-daemon"), { "--nofork", "--print-address=1", "--config-file=" + config.fileName() });
        ASSERT_TRUE(m_daemon.waitForStarted())
            << "dbus-daemon is installed by scripts/setup: " << qPrintable(m_daemon.errorString());
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) { }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty()) << qPrintable(m_daemon.readAllStandardError());
        reader = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("reader")));
        ASSERT_TRUE(reader->isConnected());
    }
    void TearDown() override
    {
        if (m_portal) {
            portalBus().unregisterObject(portalPath);
            portalBus().unregisterService(portalService);
            m_thread.quit();
            m_thread.wait();
            QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        }
        reader.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    FakePortal& startPortal()
    {
        m_portal = new FakePortal;
        m_portal->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_portal, &QObject::deleteLater);
        m_thread.start();
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        EXPECT_TRUE(bus.registerObject(portalPath, m_portal, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService(portalService));
        return *m_portal;
    }
    QDBusConnection portalBus() const { return QDBusConnection(QStringLiteral("portal")); }
    // What the portal says when a setting changes, from the connection that owns its name.
    void announce(const QString& group, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, portalSettings, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(portalBus().send(signal));
    }

    std::unique_ptr<QDBusConnection> reader;

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QThread m_thread;
    FakePortal* m_portal = nullptr; // lives in m_thread, deleted as it finishes
};

} // namespace

// A portal that knows the key is read at once and followed: each change of the key is taken, once;
// a change of another key or of another group's key of the same name changes nothing.
TEST_F(DesktopAnimationsOnABus, ThePortalsAnimationsSwitchIsReadAndFollowed)
{
    startPortal().set(desktopInterface, animations, false);
    DesktopAnimations desktop(*reader);
    ASSERT_EQ(desktop.enabled(), false);
    int changes = 0;
    QObject::connect(&desktop, &DesktopAnimations::changed, [&] { ++changes; });

    announce(desktopInterface, animations, true);
    EXPECT_TRUE(QuickScene::waitUntil([&] { return desktop.enabled() == true; }, 5000));
    EXPECT_EQ(changes, 1);

    announce(desktopInterface, QStringLiteral("gtk-enable-animations"), false);
    announce(QStringLiteral("org.gnome.desktop.a11y"), animations, false);
    announce(desktopInterface, animations, QStringLiteral("off"));
    announce(desktopInterface, animations, false);
    EXPECT_TRUE(QuickScene::waitUntil([&] { return desktop.enabled() == false; }, 5000));
    QuickScene::wait(50);
    EXPECT_EQ(changes, 2) << "only the key's own boolean changes";
}

// Without a portal that knows the key, GSettings (in memory here) answers and is followed, and
// whatever the portal says later is not taken.
TEST_F(DesktopAnimationsOnABus, WithoutAPortalThatKnowsTheKeyGSettingsAnswers)
{
    ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), "memory") << "never the person's own settings";
    for (const bool portal : { false, true }) {
        SCOPED_TRACE(portal ? "a portal without the key" : "no portal");
        if (portal)
            startPortal();
        DesktopAnimations desktop(*reader);
        EXPECT_EQ(desktop.enabled(), true) << "the schema's default";
        GSettings* settings = g_settings_new("org.gnome.desktop.interface");
        g_settings_set_boolean(settings, "enable-animations", FALSE);
        EXPECT_TRUE(QuickScene::waitUntil([&] { return desktop.enabled() == false; }, 5000));
        if (portal) {
            announce(desktopInterface, animations, true);
            QuickScene::wait(100);
            EXPECT_EQ(desktop.enabled(), false);
        }
        g_settings_set_boolean(settings, "enable-animations", TRUE);
        EXPECT_TRUE(QuickScene::waitUntil([&] { return desktop.enabled() == true; }, 5000));
        g_object_unref(settings);
    }
}

#include "DesktopAnimationsTest.moc"
