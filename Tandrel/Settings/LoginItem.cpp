#include "Tandrel/Settings/LoginItem.h"

#include "Platform/Defaults.h"

namespace tandrel {

LoginItem::LoginItem(std::shared_ptr<LoginItemService> service, std::shared_ptr<Defaults> defaults, QString appName,
    QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_defaults(std::move(defaults))
    , m_appName(std::move(appName))
    , m_isOn(m_service->isRegistered())
    , m_needsApproval(m_service->needsApproval())
{
}

void LoginItem::set(bool on)
{
    QString error;
    try {
        if (on)
            m_service->registerItem();
        else
            m_service->unregisterItem();
    } catch (const std::exception&) {
        error = on ? QStringLiteral("macOS didn't turn this on. Allow ") + m_appName
                + QStringLiteral(" in Login Items, then try again.")
                   : QStringLiteral("macOS didn't turn this off. Turn it off in Login Items.");
    }
    refresh(error);
}

void LoginItem::offerOnce()
{
    if (m_defaults->boolValue(offeredKey).value_or(false))
        return;
    m_defaults->setValue(offeredKey, true);
    if (!m_service->isRegistered())
        set(true);
}

void LoginItem::refresh(const QString& error)
{
    const bool isOn = m_service->isRegistered();
    const bool needsApproval = m_service->needsApproval();
    if (isOn == m_isOn && needsApproval == m_needsApproval && error == m_lastError)
        return;
    m_isOn = isOn;
    m_needsApproval = needsApproval;
    m_lastError = error;
    emit changed();
}

} // namespace tandrel
