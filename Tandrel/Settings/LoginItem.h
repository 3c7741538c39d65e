#pragma once

#include "Platform/LoginItemService.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace tandrel {

class Defaults;

// Whether the app opens at login, as the system's register of login items says.
class LoginItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)
    Q_PROPERTY(bool needsApproval READ needsApproval NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
public:
    // Set once the first pairing has offered to open at login.
    static inline const QString offeredKey = QStringLiteral("loginItem.offeredOnce");

    LoginItem(std::shared_ptr<LoginItemService> service, std::shared_ptr<Defaults> defaults, QString appName,
        QObject* parent = nullptr);

    bool isOn() const { return m_isOn; }
    bool needsApproval() const { return m_needsApproval; }
    // Empty for none.
    const QString& lastError() const { return m_lastError; }
    QUrl managementPage() const { return m_service->managementPage(); }

    // Registers or unregisters; a change the system refuses is kept in lastError. Never throws.
    void set(bool on);
    // The first time only: turns opening at login on unless it already is, so a person who later
    // turned it off keeps it off.
    void offerOnce();

signals:
    void changed();

private:
    void refresh(const QString& error);

    std::shared_ptr<LoginItemService> m_service;
    std::shared_ptr<Defaults> m_defaults;
    QString m_appName;
    bool m_isOn = false;
    bool m_needsApproval = false;
    QString m_lastError;
};

} // namespace tandrel
