#include "TandrelDesign/DesktopAnimations.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

const char* const schemaName = "org.gnome.desktop.interface";
const char* const keyName = "enable-animations";

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString settingChanged = QStringLiteral("SettingChanged");
const char* const settingChangedSlot = SLOT(portalSettingChanged(QDBusMessage));

// A value the portal sent, unwrapped from the variants it comes in; none unless it is a bool.
std::optional<bool> boolIn(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// The portal's answer; none without a portal that knows the key.
std::optional<bool> readPortal(const QDBusConnection& bus)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    call << QString::fromLatin1(schemaName) << QString::fromLatin1(keyName);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return boolIn(reply.arguments().first());
}

// Settings of the schema when it is installed; GSettings aborts the process for a missing one.
GSettings* openSettings()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaName, TRUE);
    if (!schema)
        return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, keyName);
    g_settings_schema_unref(schema);
    return hasKey ? g_settings_new(schemaName) : nullptr;
}

} // namespace

DesktopAnimations::DesktopAnimations(QObject* parent)
    : DesktopAnimations(QDBusConnection::sessionBus(), parent)
{
}

DesktopAnimations::DesktopAnimations(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
{
    if (followPortal(bus))
        return;
    m_settings = openSettings();
    if (!m_settings)
        return;
    g_signal_connect(m_settings, "changed::enable-animations", G_CALLBACK(&DesktopAnimations::keyChanged), this);
    readSettings();
}

DesktopAnimations::~DesktopAnimations()
{
    if (m_settings) {
        g_signal_handlers_disconnect_by_data(m_settings, this);
        g_object_unref(m_settings);
    }
}

bool DesktopAnimations::followPortal(QDBusConnection bus)
{
    // Only a portal that runs: starting one on demand can take as long as the bus lets it.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(portalService))
        return false;
    // Listening before the read, so that a change in between is not lost.
    const bool listening
        = bus.connect(portalService, portalPath, portalSettings, settingChanged, this, settingChangedSlot);
    const std::optional<bool> enabled = readPortal(bus);
    if (!enabled) {
        if (listening)
            bus.disconnect(portalService, portalPath, portalSettings, settingChanged, this, settingChangedSlot);
        return false;
    }
    m_enabled = enabled;
    return true;
}

void DesktopAnimations::portalSettingChanged(const QDBusMessage& change)
{
    const QVariantList arguments = change.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != QLatin1String(schemaName)
        || arguments[1].toString() != QLatin1String(keyName))
        return;
    if (const std::optional<bool> enabled = boolIn(arguments[2]))
        setEnabled(enabled);
}

void DesktopAnimations::readSettings()
{
    setEnabled(bool(g_settings_get_boolean(m_settings, keyName)));
}

void DesktopAnimations::setEnabled(std::optional<bool> enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void DesktopAnimations::keyChanged(GSettings*, const char*, void* self)
{
    static_cast<DesktopAnimations*>(self)->readSettings();
}
