#pragma once

#include <QObject>

#include <optional>

typedef struct _GSettings GSettings;

// Whether the desktop plays animations: the key enable-animations of org.gnome.desktop.interface,
// read through the desktop's settings portal, else from GSettings where that schema is installed.
// Follows the GSettings key while the object lives; a portal is read once.
class DesktopAnimations : public QObject {
    Q_OBJECT
public:
    explicit DesktopAnimations(QObject* parent = nullptr);
    ~DesktopAnimations() override;

    // None when neither source knows the key.
    std::optional<bool> enabled() const { return m_enabled; }

signals:
    void changed();

private:
    static void keyChanged(GSettings* settings, const char* key, void* self);
    void read();

    GSettings* m_settings = nullptr;
    std::optional<bool> m_enabled;
};
