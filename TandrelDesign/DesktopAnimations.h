#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <optional>

typedef struct _GSettings GSettings;

// Whether the desktop plays animations: the key enable-animations of org.gnome.desktop.interface,
// read through the desktop's settings portal, else from GSettings where that schema is installed.
// Follows the source it read while the object lives.
class DesktopAnimations : public QObject {
    Q_OBJECT
public:
    // The portal of the session bus.
    explicit DesktopAnimations(QObject* parent = nullptr);
    // The portal of the bus given.
    explicit DesktopAnimations(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DesktopAnimations() override;

    // None when neither source knows the key.
    std::optional<bool> enabled() const { return m_enabled; }

signals:
    void changed();

private slots:
    void portalSettingChanged(const QDBusMessage& change);

private:
    bool followPortal(QDBusConnection bus);
    static void keyChanged(GSettings* settings, const char* key, void* self);
    void readSettings();
    void setEnabled(std::optional<bool> enabled);

    GSettings* m_settings = nullptr;
    std::optional<bool> m_enabled;
};
