#include "TandrelDesign/DesktopAnimations.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

const char* const schemaName = "org.gnome.desktop.interface";
const char* const keyName = "enable-animations";

// The portal's answer, unwrapped from the variants it comes in; none without a portal that knows it.
std::optional<bool> readPortal()
{
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only a portal that runs: starting one on demand can take as long as the bus lets it.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QString::fromLatin1(schemaName) << QString::fromLatin1(keyName);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().first();
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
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
    : QObject(parent)
{
    if (const std::optional<bool> fromPortal = readPortal()) {
        m_enabled = fromPortal;
        return;
    }
    m_settings = openSettings();
    if (!m_settings)
        return;
    g_signal_connect(m_settings, "changed::enable-animations", G_CALLBACK(&DesktopAnimations::keyChanged), this);
    read();
}

DesktopAnimations::~DesktopAnimations()
{
    if (m_settings) {
        g_signal_handlers_disconnect_by_data(m_settings, this);
        g_object_unref(m_settings);
    }
}

void DesktopAnimations::read()
{
    const std::optional<bool> enabled = bool(g_settings_get_boolean(m_settings, keyName));
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void DesktopAnimations::keyChanged(GSettings*, const char*, void* self)
{
    static_cast<DesktopAnimations*>(self)->read();
}
